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

# Headless, the last frame is written as a PNG; WINDOW=1 shows the game in a window instead when
# there is a display.
SHOT ?= $(BUILD)/$(notdir $(abspath $(GAME)))-last-frame.png
# Headless, what was heard is recorded to a WAV file; in a window it plays on the sound card.
MIX ?= $(BUILD)/$(notdir $(abspath $(GAME)))-mix.wav
ifeq ($(WINDOW)$(if $(DISPLAY)$(WAYLAND_DISPLAY),yes,no),1yes)
RUN_DISPLAY := --window
RUN_AUDIO := --audio sdl
else
RUN_DISPLAY := --screenshot $(FRAMES):$(SHOT)
RUN_AUDIO := --audio-out $(MIX)
endif
# A game that packages a microphone.wav hears it as the microphone.
RUN_MICROPHONE = $$(test -f $(PACKAGED)/microphone.wav && echo --microphone $(PACKAGED)/microphone.wav)

# The demo's native side: the stand-in SDK's Java classes (built with the tests) and one message.
ifeq ($(GAME),games/demo)
RUN_PLATFORM := --java-classpath $(BUILD)/java/tests --native-message 'Platform:OnMessage:hello from native code'
endif

run: build
	@scripts/package-game $(TILEHOST) $(GAME) $(PACKAGED)
	@scripts/run-game $(TILEHOST) $(PACKAGED) --frames $(FRAMES) $(RUN_DISPLAY) $(RUN_PLATFORM) $(RUN_AUDIO) \
	  $(RUN_MICROPHONE)
	@case "$(RUN_DISPLAY)" in --screenshot*) echo "run: the last frame is in $(SHOT)";; esac
	@case "$(RUN_AUDIO)" in --audio-out*) echo "run: what was heard is in $(MIX)";; esac

test: build
	@ctest --preset $(PRESET) -j $(JOBS)

bench: build
	@scripts/run-benches $(BUILD)

fuzz: deps
	@test -f build/fuzz/build.ninja || cmake --preset fuzz >/dev/null
	@cmake --build --preset fuzz -j $(JOBS)

clean:
	rm -rf build
