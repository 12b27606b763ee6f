#pragma once
// The direction a slider or a scroll bar grows in: its axis (0 horizontal, 1 vertical) and
// whether it runs against it (right to left, top to bottom).
namespace tilehost::engine {

enum class SlideDirection { LeftToRight = 0, RightToLeft = 1, BottomToTop = 2, TopToBottom = 3 };

constexpr int SlideAxis(SlideDirection d)
{
    return d == SlideDirection::LeftToRight || d == SlideDirection::RightToLeft ? 0 : 1;
}

constexpr bool SlideReversed(SlideDirection d)
{
    return d == SlideDirection::RightToLeft || d == SlideDirection::TopToBottom;
}

} // namespace tilehost::engine
