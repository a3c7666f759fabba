// The program's entry until the camera menu and the picture view of the application exist: the kit's own
// picture view and a bare menu stand in for them.
#include "kit/IconButton.h"
#include "kit/MenuWindow.h"
#include "kit/QuadView.h"
#include "kit/SettingsPanel.h"
#include "kit/Style.h"
#include "kit/ToolShell.h"
#include "platform/StdStreams.h"
#include "runtime/ToolRuntime.h"

#include <QApplication>
#include <QFileIconProvider>
#include <QFileInfo>

namespace {

// build() only calls buildChrome and finishBuild, so the window holds no rows; its title is the
// name it was made with.
class StandInMenu : public orvik::MenuWindow {
public:
    explicit StandInMenu(QString name) : m_name(std::move(name)) {}

protected:
    void build() override
    {
        buildChrome(orvik::U(screen()));
        finishBuild();
    }
    QString title() const override { return m_name; }

private:
    QString m_name;
};

} // namespace

int main(int argc, char** argv)
{
    platform::prepareStandardStreams();

    orvik::ToolInfo info;
    info.name = QStringLiteral("Tintrel");
    info.version = QStringLiteral("0.6 alpha");
    info.dataFolder = QStringLiteral("LUTs");
    info.mergeFiles = {QStringLiteral("CardSets.json:cardSets")};
    // A non-negative result means the command line was handled before any window and is returned
    // as the exit code; a negative one lets start-up go on.
    const int early = orvik::earlyCommandLine(info);
    if (early >= 0)
        return early;

    QApplication app(argc, argv);
    // The window icon is taken from the executable's own file icon and left unset when the
    // platform gives a null one.
    const QIcon icon = QFileIconProvider().icon(QFileInfo(QCoreApplication::applicationFilePath()));
    if (!icon.isNull())
        QApplication::setWindowIcon(icon);

    orvik::ToolRuntime runtime(info);
    // When the claim fails, the program exits with 0 before any window is built.
    if (!runtime.claimSingleInstance())
        return 0;
    orvik::IconButton::s_noFocus = false;

    orvik::QuadView view(2, true, false);
    auto* menu = new StandInMenu(info.name);
    auto* panel = new orvik::SettingsPanel;
    // The shell gets the view, menu and panel and is wired first; the runtime is then wired to the
    // shell and panel, and only after that shows them.
    orvik::ToolShell shell(&view, menu, panel);
    shell.wire();
    runtime.wire(&shell, panel);
    runtime.show(&shell, menu);
    return QApplication::exec();
}
