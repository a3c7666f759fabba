#pragma once

#include "app/LutView.h"
#include "engine/LutCore.h"
#include "engine/Tintrel.h"
#include "kit/ToolShell.h"

#include <QImage>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QTimer>
#include <array>
#include <memory>
#include <vector>

class CardEditor;
class CardSetsWindow;
class Menu;
namespace orvik {
class SettingsPanel;
class ToolRuntime;
} // namespace orvik

// One run of the program after the runtime stands: the windows, the state the workflows share and the
// handlers behind every hook. qMain builds one; tests build one to drive a workflow without the program.
class Session {
public:
    explicit Session(orvik::ToolRuntime& runtime);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

private:
    // Clears the kit's focus switch before any window exists, so the application's buttons take the focus.
    struct FocusableButtons {
        FocusableButtons();
    } focusable;

public:
    orvik::ToolRuntime& runtime;
    LutView view;
    std::unique_ptr<Menu> menu;
    std::unique_ptr<orvik::SettingsPanel> panel;
    orvik::ToolShell shell;
    std::unique_ptr<CardSetsWindow> cardSetsWindow;
    std::unique_ptr<CardEditor> cardEditor;
    QTimer liveTimer; // drives the live results

    // The state the workflows share.
    bool fitReady = false; // a fitted LUT is there to preview on the Auto-LUT page
    tintrel::Lut3D fitLut;
    int fitGeneration = 0;
    QImage autoCache;
    QString autoCacheKey;
    std::vector<tintrel::CardSpec> cardSpecs;
    const QString closedText = QStringLiteral("Kestrane closed the connection"); // a reply that opens no box
    std::array<bool, 2> cardMeasured{};
    std::array<tintrel::CardMeasure, 2> cardMeasures{};
    QImage measureImage;
    QString measureKey;
    QString hostRoot; // Kestrane's root from its start message
    QList<int> liveRows;

    // Handlers wired by the constructor.
    void cardButton(bool select, int card);
    void toggleCardSets();
    void editCardSet(int index);
    void cardSetsChanged();
    void cardSetSaved();
    void minimized(bool minimized);
    void language(int lang);
    bool confirmClose();

    // Workflows that land with later steps; their hooks are wired already.
    void refreshView();
    void pageChanged();
    void levelsEdited();
    void autoOptionsChanged();
    void quadChanged(int quad, int boundCorners);
    void measureMarkedCard(int card);
    void updatePictureLevels();
    void runAutoLut();
    // Bakes the row's LUT and writes it to path; false after a failure the user has been shown.
    bool saveLut(int row, const QString& path);
    // The Save LUT dialog of the row: the path written, or empty when cancelled or failed.
    QString saveLutAs(int row);
    void applyInHost(int row);
    void liveTick();
    void resultMode(int row, bool live);
    void link(int row, int partner, bool on);
    void takePicture(int row);
    void hostMessage(const QJsonObject& message);
    void applyContext(const QJsonObject& context);

private:
    void loadCards();
    void wire();
    void remeasure();
};
