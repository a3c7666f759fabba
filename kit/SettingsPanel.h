#pragma once

#include <QWidget>
#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;

namespace orvik {

class IconButton;

// The small light window beside the menu with the tool's own settings: monitor, menu size, language and the
// offer to move into Kestrane. It reports the user's choices through the hooks and changes nothing itself;
// values pushed in through the setters never reach the hooks. Not movable: the shell places it.
class SettingsPanel : public QWidget {
public:
    SettingsPanel();
    ~SettingsPanel() override;

    std::function<void(int monitor)> onMonitor; // 0-based
    std::function<void(int level)> onLevel;
    std::function<void(int language)> onLanguage;
    std::function<void(bool checked)> onMoveOption;

    double scale = 1.0;  // the unit of the last restyle
    int closeOffset = 1; // pixels added to the close button's y position
    QLabel* titleLabel = nullptr;
    QComboBox* monitorBox = nullptr;
    QComboBox* levelBox = nullptr;
    QComboBox* languageBox = nullptr;
    QCheckBox* moveOptionBox = nullptr;
    IconButton* closeButton = nullptr;

    void setMonitor(int index);
    void setLevel(int level);
    // Clamped to the three languages.
    void setLanguage(int language);
    void setLanguageEnabled(bool enabled);
    void setMoveOption(bool visible, bool checked);
    void relocalize();
    // Sizes and style for the unit of the menu's screen; fixes the panel's size.
    void restyle(double unit);
    void placeClose();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
};

} // namespace orvik
