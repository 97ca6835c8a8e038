# The two commands: `make run` and `make test`. Everything else is a step of theirs.
SHELL := /bin/bash
BUILD := build
HOST_BUILD := $(BUILD)/host
BUILD_TYPE ?= Release

.PHONY: all setup web host build run test bench clean

all: build

setup:
	@scripts/setup

web: setup
	@npm run --silent build

host: web
	@cmake -S host -B $(HOST_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) -DNODERA_WEB_DIST=$(CURDIR)/$(BUILD)/web >/dev/null
	@cmake --build $(HOST_BUILD) --parallel

build: host

run: build
	@scripts/run

test: setup
	@scripts/test

bench: build
	@scripts/bench

clean:
	rm -rf $(BUILD) web/generated
