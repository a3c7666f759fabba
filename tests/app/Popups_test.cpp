// The pop-ups the operator opens besides the file dialogs: the context menus, drop-down lists and tooltips of the
// dark camera menu, the light card-set editor and the settings panel, on both screens in every language. Each
// text stands out from what lies behind it. The highlighted current entry of a drop-down list is left out: its
// white on lilac is the program's accent.
#include "app/cardsets/CardEditor.h"
#include "app/support/Buttons.h"
#include "app/support/Legible.h"
#include "app/support/OpenPopups.h"
#include "kit/IconButton.h"
#include "support/Workflow.h"

#include <QAbstractSpinBox>

namespace {

class PopupsTest : public WorkflowTest {
protected:
    void SetUp() override
    {
        WorkflowTest::SetUp();
        // A camera of Kestrane in the first row, so that its result choice can be opened.
        menu().integrated = true;
        menu().stillsAllowed = true;
        row(0).camId = "CamMain";
        row(0).name = "Main";
    }
};

void expectContextMenuReadable(QWidget* widget, const std::string& what)
{
    withContextMenu(widget, [&](QMenu& popup) { legible::expectMenuReadable(popup, what); });
}

void expectDropDownReadable(QComboBox* combo, const std::string& what)
{
    withDropDown(combo, [&](QAbstractItemView& list) { legible::expectListReadable(list, false, what); });
}

void expectTooltipReadable(QWidget* widget, const std::string& what)
{
    withTooltip(widget,
                [&](QLabel& tip) { legible::expectReadable(legible::shot(tip), legible::labelArea(&tip), what); });
}

template <class T> T* firstOf(QWidget& window)
{
    const QList<T*> found = window.findChildren<T*>();
    return found.isEmpty() ? nullptr : found.first();
}

TEST_F(PopupsTest, TheCameraMenusPopUps)
{
    forEachLanguageAndScreen([this](const QScreen*, const std::string& where) {
        expectContextMenuReadable(firstOf<QAbstractSpinBox>(menu()), "menu of an adjustment in " + where);
        expectDropDownReadable(row(0).modeBox, "result choice in " + where);
        expectTooltipReadable(withTip(menu(), orvik::L("Load file")), "tooltip in the menu in " + where);
    });
}

TEST_F(PopupsTest, TheLightWindowsPopUps)
{
    forEachLanguageAndScreen([this](const QScreen*, const std::string& where) {
        session->editCardSet(0);
        CardEditor& editor = *session->cardEditor;
        expectContextMenuReadable(firstOf<QLineEdit>(editor), "menu of the card set's name in " + where);
        expectDropDownReadable(firstOf<QComboBox>(editor), "editor's choice in " + where);
        expectTooltipReadable(withTip(editor, orvik::L("Close")), "tooltip in the editor in " + where);
        editor.hide();

        menu().settingsButton->click();
        orvik::SettingsPanel& panel = *session->panel;
        expectDropDownReadable(panel.languageBox, "language choice in " + where);
        expectTooltipReadable(withTip(panel, orvik::L("Close")), "tooltip in the settings in " + where);
        panel.hide();
    });
}

} // namespace
