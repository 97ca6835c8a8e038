// What replaces a workspace whose drawing failed: an alert that says what is safe, a way to take
// the document's text out and a way to draw it again.

import { Component, Fragment, type ComponentChildren } from 'preact';

interface Props {
  /** Exports the text recovery copy and answers the message to show. */
  exportText(): Promise<string>;
  children: ComponentChildren;
}

interface State {
  failed: boolean;
  /** Bumped by "重试打开", so that the workspace is drawn afresh. */
  attempt: number;
  message: string | null;
}

/** Catches a failure while drawing the workspace and offers recovery; see the file comment. */
export class WorkspaceErrorBoundary extends Component<Props, State> {
  override state: State = { failed: false, attempt: 0, message: null };

  static override getDerivedStateFromError(): Partial<State> {
    return { failed: true, message: null };
  }

  override render() {
    const { failed, attempt, message } = this.state;
    if (!failed) return <Fragment key={attempt}>{this.props.children}</Fragment>;
    const { exportText } = this.props;
    return (
      <div class="workspace-crashed" role="alert">
        <h2>暂时无法打开这个工作区</h2>
        <p>可能是应用资源加载或运行错误。请勿清除网站数据；已确认保存到本机的文档仍可恢复。未保存的输入不能保证恢复，请优先导出可用的恢复副本。</p>
        <div class="workspace-crashed-actions">
          <button
            type="button"
            onClick={() => {
              this.setState({ message: '正在导出…' });
              void exportText().then((text) => this.setState({ message: text }));
            }}
          >
            导出正文恢复副本
          </button>
          <button type="button" onClick={() => this.setState({ failed: false, attempt: attempt + 1, message: null })}>
            重试打开
          </button>
        </div>
        {message && <p role="status">{message}</p>}
        <p>若重试仍失败，请先保存可用的恢复副本，再手动刷新页面或重新打开应用。</p>
      </div>
    );
  }
}
