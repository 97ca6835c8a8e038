// Public surface of layout: measurement, rich text, structures, relations, scene and canvas.

export * from './richtext/index';
export * from './measure/index';
export * from './structures/index';
export * from './scene/index';
export * from './relations/index';
export * from './groups/index';
