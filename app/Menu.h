#pragma once

#include "engine/LutCore.h"
#include "engine/Tintrel.h"
#include "kit/MenuWindow.h"

#include <QImage>
#include <QList>
#include <QString>
#include <array>
#include <functional>

class LevelBar;
class LocSpin;
class ProgressBar;
class QComboBox;
class QLabel;
class QPushButton;
class QVBoxLayout;
namespace orvik {
class Cell;
class CheckBadge;
class IconButton;
} // namespace orvik

// One camera: everything the program knows about it. The workflows read and write it directly.
struct Row {
    QString name;          // "Camera n" while there is no host camera, else the host's name
    QImage display;        // the picture as 32-bit RGB; null = the row has no picture
    QImage source;         // the same picture as RGBX64, at most 1920 wide: input of previews and measuring
    QString picturePath;   // file the picture came from
    QString lutPath;       // the LUT file shown in the LUT column
    tintrel::Lut3D lut;    // base LUT without the hand adjustment; unusable = no LUT
    int lutGeneration = 0; // bumped on every change of `lut`
    QImage result;         // cached result picture
    QString resultKey;
    int gain = 100;        // percent, 0..400
    double gamma = 0;      // -3..3, 0 = unchanged
    double saturation = 0; // -1..5, 0 = unchanged
    bool rotated = false;  // the picture is turned by 180 degrees
    bool autoLut = false;  // `lut` is an Auto-LUT result
    bool changed = false;  // unsaved LUT or adjustment changes
    QString camId;         // host camera id; empty when standalone
    QString hostLutPath;   // the LUT file the host names for this camera, or the one last applied
    bool hostCurrent = false;
    bool busy = false; // a picture is being taken
    QString busyText;
    QString busyTip;
    double progress = 0; // 0..1 while busy
    // Widgets of the grid's last build; null when the row is not shown. Test before use.
    orvik::IconButton* sourceEye = nullptr;
    orvik::IconButton* resultEye = nullptr;
    orvik::IconButton* rotateButton = nullptr;
    orvik::IconButton* takeButton = nullptr;
    QLabel* fileLabel = nullptr;
    ProgressBar* progressBar = nullptr;
    bool liveResult = false; // result mode: false still image, true live
    QComboBox* modeBox = nullptr;
    bool linked = false; // linked with its partner row
    // What the row's last Auto-LUT run was made from, so that another row can match it.
    QString autoKey;
    int autoCardSet = -1;
    std::array<tintrel::CardMeasure, 2> autoMeasures{};
    std::array<bool, 2> autoCardFlags{};
    QString levelKey;
    double brightFactor = 1.0;
    double shareFactor = 1.0;
    QLabel* lutLabel = nullptr;
    orvik::IconButton* autoButton = nullptr;
};

// The camera menu: the camera grid, or the Auto-LUT page of one row. It owns the four camera rows.
class Menu : public orvik::MenuWindow {
public:
    // One picture in the view: a row's source (result false) or its result.
    struct Shown {
        int row = 0;
        bool result = false;
        bool operator==(const Shown&) const = default;
    };
    // A link button of the grid with the camera cells of its two rows.
    struct Link {
        orvik::IconButton* button = nullptr;
        QWidget* upper = nullptr;
        QWidget* lower = nullptr;
    };

    static constexpr int kRows = 4;

    Menu();

    std::function<void()> onPageChanged; // the Auto-LUT page was entered or left, after the rebuild
    std::function<void(bool select, int card)> onCardButton;
    std::function<void()> onAutoLut;
    std::function<void()> onCardSets;
    std::function<void()> onAutoOptions;
    std::array<Row, kRows> rows;
    int rowCount = kRows; // rows in use; the grid shows max(1, min(rowCount, 4))
    bool integrated = false;
    bool stillsAllowed = false; // the host allows pictures and live results
    std::function<void(int row)> onTakePicture;
    std::function<void(int row, bool live)> onResultMode;
    std::function<void(int row, int partner, bool on)> onLink;
    std::function<void(int row)> onSaveLut;
    std::function<void(int row)> onApplyLut;
    int autoRow = -1;      // row whose Auto-LUT page is open; -1 = the camera grid
    int cardSetChoice = 0; // index in the card-set list plus one; 0 = none
    int cardSetUid = 0;
    int correction = 0; // 1 = full colour correction
    double pictureBlack = -1;
    int brightnessMode = 0; // 1 = from the card
    int sharePartner = -1;
    // The measuring state, reset on entering and leaving the Auto-LUT page.
    double lift = 0;
    double gain = 100;
    int currentCard = -1;
    std::array<int, 2> cornerCount{};
    std::function<void()> onLevelsEdited;
    tintrel::LevelResult levels;
    bool levelsByHand = false;
    int refRow = -1;
    // The Auto-LUT row's LUT state, kept while its page is open.
    QString stashLutPath;
    tintrel::Lut3D stashLut;
    bool stashAutoLut = false;
    bool stashChanged = false;
    QList<Shown> shown; // pictures in the view, in order, at most 4
    QList<Link> links;
    // The Auto-LUT page's widgets of the last build; null while the page is not shown.
    QPushButton* goButton = nullptr;
    std::array<QLabel*, 2> cornerLabels{};
    std::array<orvik::CheckBadge*, 2> cornerBadges{};
    LocSpin* liftSpin = nullptr;
    LocSpin* gainSpin = nullptr;
    LevelBar* liftBar = nullptr;
    LevelBar* gainBar = nullptr;
    orvik::CheckBadge* liftBadge = nullptr;
    orvik::CheckBadge* gainBadge = nullptr;
    QLabel* warnLabel = nullptr;

    bool confirmClose() override;
    void build() override;
    QString title() const override;

    // Asks about the rows in use with unsaved changes; every close path goes through here.
    bool confirmUnsavedRows();
    // The row of the partner camera, or -1.
    int partnerRow(int row) const;
    void enterAuto(int row);
    void exitAuto(bool restore);
    void toggleEye(int row, bool result, bool on);
    // Loads a picture file into the row; false, with the reason in error when given, when it cannot be read.
    bool setImage(int row, const QString& path, QString* error = nullptr);
    void loadImage(int row);
    void loadLut(int row);
    // Whether the row still holds the camera it held when a dialog opened: a start message from Kestrane,
    // handled while the dialog was open, may have given it another camera.
    bool stillHolds(int row, const QString& camId) const;
    void buildAuto(QVBoxLayout* content, double u);
    // The Auto-LUT page's level bars, level badges and warnings from lift, gain and the levels.
    void updLevels();
    // Enables the Auto-LUT button once the cards the correction needs are marked.
    void updateGo();
    // Whether the row's last Auto-LUT run can be the target of this one.
    bool refUsable(int row) const;
    void placeLinks();

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    // The Auto-LUT page is about to open for the row whose LUT is in the stash.
    bool enteringAuto = false;

    void resetMeasuring();
    void forgetAutoWidgets();
    // Parts of the Auto-LUT page.
    void bringBackCardSet();
    void addCardSetRow(QVBoxLayout* page, double u);
    void addLevelGrid(QVBoxLayout* page, double u);
    void addCardRows(QVBoxLayout* page, double u);
    void addChoiceRows(QVBoxLayout* page, double u);
    QStringList levelWarnings(double outBlack, double outWhite) const;
    void refitLater();
    void refresh();
    int shownRows() const;
    QString styleSheetFor(double u) const;
    void buildGrid(QVBoxLayout* content, double u);
    orvik::Cell* cameraCell(int i, double u);
    orvik::Cell* lutCell(int i, double u);
    orvik::Cell* adjustCell(int i, double u);
    orvik::Cell* resultCell(int i, double u);
    void addLink(int k, QWidget* upper, QWidget* lower, double u);
    void rotate(int i, bool on);
};

// Set once a close question has passed; later close paths of the same run pass without asking.
extern bool g_quitConfirmed;

// The unsaved-changes question for these camera names; asked at most once per run.
bool confirmDiscard(QWidget* parent, const QStringList& names);
