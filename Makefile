# The two commands a new user needs: `make run` and `make test`. Each installs what is
# missing, configures, builds and then runs. PRESET picks the build (release by default).
PRESET ?= release
JOBS ?= $(shell nproc)
GAME ?= games/demo
FRAMES ?= 600
BUILD := build/$(PRESET)
TILEHOST := $(BUILD)/src/app/tilehost

.PHONY: run test build configure deps bench fuzz clean

deps:
	@scripts/install-deps

configure: deps
	@test -f $(BUILD)/build.ninja || cmake --preset $(PRESET) >/dev/null

build: configure
	@cmake --build --preset $(PRESET) -j $(JOBS)

PACKAGED := $(BUILD)/games/$(notdir $(abspath $(GAME)))

# With a display (DISPLAY or WAYLAND_DISPLAY set) the game shows in a window and plays on the
# sound card; WINDOW=0 runs headless all the same. Headless, a game with an input file
# (Input/self-play.jsonl) plays itself and `make run` writes its screenshots, the recorded audio
# and the run's log under $(BUILD)/run/ and prints a summary; another game runs FRAMES frames and
# its last frame and mix are written there.
WINDOW ?= $(if $(DISPLAY)$(WAYLAND_DISPLAY),1,0)
RUN_DIR := $(BUILD)/run
SELF_PLAY := $(abspath $(GAME))/Input/self-play.jsonl
# A game that packages a microphone.wav hears it as the microphone.
RUN_MICROPHONE = $$(test -f $(PACKAGED)/microphone.wav && echo --microphone $(PACKAGED)/microphone.wav)

# The demo's native side: the stand-in SDK's Java classes (built with the tests) and one message.
ifeq ($(GAME),games/demo)
RUN_PLATFORM := --java-classpath $(BUILD)/java/tests --native-message 'Platform:OnMessage:hello from native code'
endif

run: build
	@scripts/package-game $(TILEHOST) $(GAME) $(PACKAGED)
ifeq ($(WINDOW),1)
	@scripts/run-game $(TILEHOST) $(PACKAGED) --window --audio sdl $(RUN_PLATFORM) $(RUN_MICROPHONE)
else
	@if [ -f $(SELF_PLAY) ]; then \
	  scripts/self-play $(TILEHOST) $(PACKAGED) $(SELF_PLAY) $(RUN_DIR) $(RUN_PLATFORM); \
	else \
	  rm -rf $(RUN_DIR) && mkdir -p $(RUN_DIR) && \
	  scripts/run-game $(TILEHOST) $(PACKAGED) --frames $(FRAMES) --screenshot $(FRAMES):$(RUN_DIR)/last-frame.png \
	    --audio-out $(RUN_DIR)/audio.wav $(RUN_PLATFORM) $(RUN_MICROPHONE) && \
	  echo "run: the last frame is in $(RUN_DIR)/last-frame.png, what was heard in $(RUN_DIR)/audio.wav"; \
	fi
endif

test: build
	@ctest --preset $(PRESET) -j $(JOBS)

bench: build
	@scripts/run-benches $(BUILD)

fuzz: deps
	@test -f build/fuzz/build.ninja || cmake --preset fuzz >/dev/null
	@cmake --build --preset fuzz -j $(JOBS)

clean:
	rm -rf build
