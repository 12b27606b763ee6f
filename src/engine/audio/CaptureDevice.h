#pragma once
// Where microphone frames come from: an SDL capture device, or a sound file standing in for
// one. Frames are mono floats at the rate asked for in Open; Take hands over, on the main
// thread, whatever has been captured since the last call.
#include <memory>
#include <string>
#include <vector>

namespace tilehost::engine {

class CaptureDevice {
  public:
    virtual ~CaptureDevice() = default;
    virtual const std::string& Name() const = 0;
    // Starts capturing at `frequency` Hz; a second Open restarts. Throws tilehost::Error.
    virtual void Open(int frequency) = 0;
    virtual void Close() = 0;
    // Main thread, once per frame: the game clock moved (devices that follow it capture now).
    virtual void Advance(double seconds) { (void)seconds; }
    // Appends the frames captured since the last call.
    virtual void Take(std::vector<float>& into) = 0;
};

// A sound file (anything libsndfile reads) played as the microphone: channels mixed to mono,
// resampled by linear interpolation, following the game clock, so recordings from it are the
// same on every run. The device delivers its first 10 ms period as soon as it opens, as real
// devices deliver their first buffer. After the file ends it starts again (`loop`) or delivers
// silence. Throws tilehost::Error naming the file when it cannot be read.
std::unique_ptr<CaptureDevice> OpenFileCapture(const std::string& path, bool loop);

// The default SDL capture device, opened at Open; nullptr when SDL lists none.
std::unique_ptr<CaptureDevice> FindSdlCapture(std::string& error);

} // namespace tilehost::engine
