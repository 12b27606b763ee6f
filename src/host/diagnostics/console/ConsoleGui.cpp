// The console's window, drawn in the overlay's GUI pass while it is visible.
#include "host/diagnostics/console/Console.h"

#include <imgui.h>

#include <algorithm>
#include <limits>
#include <string>

namespace tilehost::host::KSV {

namespace {
constexpr float kToEnd = std::numeric_limits<float>::max();

ImVec4 ColorOf(engine::LogType type)
{
    const auto it = Console::s_logTypeColors.find(type);
    const engine::Color c = it == Console::s_logTypeColors.end() ? engine::Color{} : it->second;
    return {c.r, c.g, c.b, c.a};
}

// The lines the GUI lays a text out in: a line break ends a line, a last one adds none.
int LineCount(const std::string& text)
{
    const auto breaks = static_cast<int>(std::count(text.begin(), text.end(), '\n'));
    return text.empty() || text.back() != '\n' ? breaks + 1 : breaks;
}

void Tooltip(const char* text)
{
    if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s", text);
}
} // namespace

void Console::DrawGui()
{
    if (!(m_windowRect == m_shownRect)) { // placed by a script (or first shown): put it there
        ImGui::SetNextWindowPos({m_windowRect.x, m_windowRect.y});
        ImGui::SetNextWindowSize({m_windowRect.width, m_windowRect.height});
    }
    ImGuiWindowFlags flags = ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoResize |
                             ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoScrollbar |
                             ImGuiWindowFlags_NoScrollWithMouse;
    if (!enableDrag) flags |= ImGuiWindowFlags_NoMove; // the title bar drags only when allowed
    const std::string title = std::string(m_windowTitle) + "###" + std::to_string(m_windowId);
    if (ImGui::Begin(title.c_str(), nullptr, flags)) DrawConsoleWindow(m_windowId);
    const ImVec2 pos = ImGui::GetWindowPos(), size = ImGui::GetWindowSize();
    ImGui::End();
    m_windowRect = m_shownRect = {pos.x, pos.y, size.x, size.y};
}

void Console::DrawConsoleWindow(int /*windowID*/)
{
    DrawLogsList();
    DrawToolbar();
}

void Console::DrawLogsList()
{
    const float screenWidth = ImGui::GetIO().DisplaySize.x;
    ImGui::PushStyleVar(ImGuiStyleVar_ScrollbarSize, screenWidth * 0.05f);
    ImGui::PushStyleVar(ImGuiStyleVar_GrabMinSize, screenWidth * 0.1f);
    ImGui::BeginChild("entries", {0, -ImGui::GetFrameHeightWithSpacing()}, false,
                      ImGuiWindowFlags_HorizontalScrollbar);
    const bool toEnd = !(m_scrollPosition == m_shownScroll) && m_scrollPosition.y >= kToEnd;
    if (!(m_scrollPosition == m_shownScroll) && !toEnd) {
        ImGui::SetScrollX(m_scrollPosition.x);
        ImGui::SetScrollY(m_scrollPosition.y);
    }
    // Only the entries in view are laid out; the others just take their height.
    const float line = ImGui::GetTextLineHeight(), gap = ImGui::GetStyle().ItemSpacing.y;
    const float top = ImGui::GetScrollY(), bottom = top + ImGui::GetWindowHeight();
    float y = ImGui::GetCursorPosY();
    for (const Log* log : ShownLogs(m_isCollapse)) {
        const bool trace = ShowsStackTrace(log->type);
        const float height = static_cast<float>(LineCount(log->message)) * line + gap +
                             (trace ? static_cast<float>(LineCount(log->stackTrace)) * line + gap : 0.0f);
        if (y + height >= top && y <= bottom) {
            ImGui::SetCursorPosY(y);
            ImGui::PushStyleColor(ImGuiCol_Text, ColorOf(log->type));
            ImGui::TextUnformatted(log->message.data(), log->message.data() + log->message.size());
            if (trace)
                ImGui::TextUnformatted(log->stackTrace.data(),
                                       log->stackTrace.data() + log->stackTrace.size());
            ImGui::PopStyleColor();
        }
        y += height;
    }
    ImGui::SetCursorPosY(y - gap);   // the content's full height
    if (toEnd) ImGui::SetScrollY(y); // past the end: clamped to it in the next frame
    m_shownScroll = toEnd ? m_scrollPosition : engine::Vector2{ImGui::GetScrollX(), ImGui::GetScrollY()};
    m_scrollPosition = m_shownScroll;
    ImGui::EndChild();
    ImGui::PopStyleVar(2);
}

void Console::DrawToolbar()
{
    if (ImGui::Button(s_clearLabel.text)) s_logs.clear();
    Tooltip(s_clearLabel.tooltip);
    ImGui::SameLine();
    ImGui::Checkbox(s_collapseLabel.text, &m_isCollapse);
    Tooltip(s_collapseLabel.tooltip);
}

} // namespace tilehost::host::KSV
