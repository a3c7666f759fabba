#pragma once

#include "app/LutView.h"
#include "engine/LutCore.h"
#include "engine/Tintrel.h"
#include "kit/ToolShell.h"

#include <QImage>
#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <array>
#include <memory>
#include <vector>

class CardEditor;
class CardSetsWindow;
class LiveWindow;
class Menu;
class ResultPanel;
struct ResLive;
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
    std::unique_ptr<ResultPanel> resultPanel; // the last Auto-LUT result
    QTimer liveTimer;                         // drives the live results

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
    QString hostRoot;                              // Kestrane's root from its start message
    QList<int> liveRows;                           // rows whose live picture is under way
    QPointer<LiveWindow> liveWindow;               // the open capture window
    std::vector<std::unique_ptr<ResLive>> resLive; // the running live results, in start order

    // Handlers wired by the constructor.
    void cardButton(bool select, int card);
    void toggleCardSets();
    void editCardSet(int index);
    void cardSetsChanged();
    void cardSetSaved();
    void minimized(bool minimized);
    void language(int lang);
    bool confirmClose();

    // The workflows behind the hooks of the menu, the view and the host.
    void refreshView();
    void pageChanged();
    void levelsEdited();
    void autoOptionsChanged();
    void quadChanged(int quad, int boundCorners);
    void measureMarkedCard(int card);
    void updatePictureLevels();
    void runAutoLut();
    // The fitted LUT stops being previewed and its panel goes.
    void dropFitPreview();
    void useResult();
    void resultBack();
    // Bakes the row's LUT and writes it to path; false after a failure the user has been shown.
    bool saveLut(int row, const QString& path);
    // The Save LUT dialog of the row: the path written, or empty when cancelled or failed.
    QString saveLutAs(int row);
    void applyInHost(int row);
    void hostMessage(const QJsonObject& message);
    void applyContext(const QJsonObject& context);

    // Live pictures and stills of the host's cameras.
    void takeLivePicture(int row);
    // Asks Kestrane to end the camera's live picture.
    void sendLiveEnd(const QString& cam);
    // Ends a late answer's live picture unless a live result or the open capture window of the camera waits for or
    // runs on it (one per camera).
    void endLateLive(const QString& cam);
    // endLive: the camera's live picture is ended once the still came.
    void takeStill(int row, bool endLive);
    void saveLiveStill(int row, const QString& cam, const QImage& picture);

    // Live results: a row's result on the camera's moving picture.
    void startLiveResult(int row);
    // endLive: Kestrane is asked to end each camera's live picture.
    void stopLiveResults(bool endLive);
    void liveResultTick();
    void resultMode(int row, bool live);
    void link(int row, int partner, bool on);

private:
    void loadCards();
    // Kestrane is there to answer: a channel whose input has not ended.
    bool hostConnected() const;
    void hostLog(const QString& level, const QString& text);
    // A message box on a later turn of the event loop, never inside a host's answer.
    void showLater(const QString& title, const QString& text, bool warning);
    // The row and, when linked, its partner with a camera, second.
    QList<int> cameraGroup(int row) const;
    // A row waiting for Kestrane shows text and tip instead of its file, and takes no other picture.
    void setBusy(int row, const QString& text, const QString& tip, bool showBar);
    void endBusy(int row);
    LiveWindow* openLiveWindow() const;
    void liveAnswer(const QJsonObject& answer, const QPointer<LiveWindow>& window, int k, const QString& cam,
                    const QList<int>& rows, const QStringList& cams);
    void wireLiveWindow(LiveWindow& window, const QList<int>& rows, const QStringList& cams);
    void stillAnswer(const QJsonObject& answer, int row, const QString& cam, bool endLive);
    void stillProgress(const QJsonObject& progress, int row, const QString& cam);
    // The still message and its warn line; what names the still in the line.
    void stillFailed(const QString& what, const QString& error);
    void liveResultAnswer(const QJsonObject& answer, int row, const QString& cam);
    // The first live result of the row, or null.
    ResLive* liveResultOf(int row) const;
    // The row's newest live picture, while its live result runs for the camera the row holds; else null.
    QImage liveResultImage(int row) const;
    void wire();
    void remeasure();
};
