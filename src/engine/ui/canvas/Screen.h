#pragma once
// The screen the UI is laid out for, in pixels: set by the runner (--screen WxH) or the window.
// Process-wide, main thread only.
namespace tilehost::engine {

class Screen {
  public:
    static int Width() { return s_width; }
    static int Height() { return s_height; }
    // Sizes below 1 are refused with a tilehost::Error naming them.
    static void SetSize(int width, int height);

  private:
    static inline int s_width = 1280;
    static inline int s_height = 720;
};

} // namespace tilehost::engine
