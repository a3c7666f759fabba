#pragma once

#include <QColor>
#include <QString>
#include <QStringList>

#include <vector>

// One measuring field of a card; sizes in mm, x and y the centre from the marked rectangle's top-left corner.
struct CardField {
    QString name;
    QString color = QStringLiteral("Grau"); // one of kFieldColors; any other text is kept as it is
    int pct = 50;                           // level of a neutral field, saturation of a colour bar
    QColor rgb{0x80, 0x80, 0x80};           // used by class "RGB" only, but always kept
    double x = 10;
    double y = 10;
    double w = 10;
    double h = 10;

    bool operator==(const CardField&) const = default;
};

// One card: the size of its marked rectangle in mm and its fields in measuring order.
struct CardDef {
    QString name;
    double w = 120;
    double h = 60;
    std::vector<CardField> fields;

    bool operator==(const CardDef&) const = default;
};

// One chart: cards 0 and 1 are the ones marked and measured.
struct CardSet {
    QString name;
    int zoom = 1; // vectorscope zoom the colour bars are meant for
    std::vector<CardDef> cards;
    int uid = 0; // identity for this run only, never stored

    bool operator==(const CardSet&) const = default;
};

// All card sets in the user's order.
extern std::vector<CardSet> g_cardSets;
// The last uid given out; only grows.
extern int g_cardSetUid;

// The colour classes as stored, in the order of the engine's field kinds; compared case-sensitively.
extern const QStringList kFieldColors;

// The default card: 120 x 60 mm with a white and a black field.
CardDef newCard(const QString& name);

// A neutral class, or an "RGB" field with equal channels.
bool fieldIsGrey(const CardField& field);

// Whether card `card` of `set` takes part in level measurement and fit. mode 1 is the full colour correction,
// any other white balance and grey scale only; measured says whether cards 0 and 1 are marked and measured.
bool cardUsedInMode(const CardSet& set, int card, int mode, const bool measured[2]);

// The colour a field is drawn in.
QColor fieldPreviewColor(const CardField& field);

// The class in the UI language; a text that is not a known class comes back unchanged.
QString colorLabel(const QString& colorClass);
