#pragma once

#include <functional>

namespace orvik {

class FullView;
class MenuWindow;
class SettingsPanel;

// Ties a tool's standing windows together: shows the picture view full screen on a monitor with the menu in
// its top-right corner, opens the settings panel beside the menu, changes the menu size and keeps the menu off
// the pictures. Owns none of the windows.
class ToolShell {
public:
    ToolShell(FullView* view, MenuWindow* menu, SettingsPanel* panel);

    // After the view moved to another monitor from the panel and after every menu size change.
    std::function<void()> onViewChanged;
    // Right after onViewChanged, in the same cases.
    std::function<void()> onSettingsChanged;

    int monitor = 0; // 0-based index of the monitor in use
    FullView* view;
    MenuWindow* menu;
    SettingsPanel* panel;

    // Assigns the menu's and the panel's hooks; once, after construction.
    void wire();
    // Shows the tool on monitor i (monitor 0 when there is no such monitor). Calls no hook.
    void placeOnScreen(int i);
    // Restyles the panel for the menu's screen and puts it beside the menu.
    void placeSettings();
    void setLevel(int level);
    // Moves the menu off the pictures, to the free place nearest to where it is.
    void dodge();
};

} // namespace orvik
