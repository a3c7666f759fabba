#include "kit/Localize.h"

#include "kit/Style.h"

#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLibraryInfo>
#include <QTranslator>

#include <algorithm>

namespace orvik {
namespace {

struct Entry {
    QString D;
    QString E;
    QString F;
};

using Table = QHash<QString, Entry>;

void addTable(Table& table, const QString& resource)
{
    QFile file(resource);
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QJsonObject rows = QJsonDocument::fromJson(file.readAll()).object();
    for (auto it = rows.begin(); it != rows.end(); ++it) {
        const QJsonObject row = it.value().toObject();
        table.insert(it.key(), Entry{row.value("D").toString(), row.value("E").toString(), row.value("F").toString()});
    }
}

// Built once, under the one-time guard of a function-local static; read-only afterwards.
// The early command line may call this before the application object exists.
const Table& table()
{
    static const Table t = [] {
        Table built;
        addTable(built, QStringLiteral(":/orvik/Localize.json"));
        addTable(built, QStringLiteral(":/loc/Localize.json"));
        return built;
    }();
    return t;
}

} // namespace

QString L(const QString& text)
{
    const auto it = table().constFind(text);
    if (it == table().constEnd())
        return text;
    const QString columns[3] = {it->D, it->E, it->F};
    const QString& chosen = columns[langIndex()];
    if (!chosen.isEmpty())
        return chosen;
    return it->E.isEmpty() ? text : it->E;
}

QString L(const char* text)
{
    return L(QString::fromUtf8(text));
}

void setLanguage(int lang)
{
    g_lang = lang;
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return; // the early command line, before any of Qt's own texts can show
    // Qt's texts are English without a translator; a missing catalogue leaves them English too.
    static QTranslator* const qtTexts = new QTranslator(app);
    static int shown = 1;
    if (langIndex() == shown)
        return;
    shown = langIndex();
    QCoreApplication::removeTranslator(qtTexts);
    if (shown != 1 &&
        qtTexts->load(QStringLiteral("qtbase_") + langCode(shown), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(qtTexts);
}

QString langCode(int lang)
{
    static const char* const codes[3] = {"de", "en", "fr"};
    return QString::fromLatin1(codes[std::clamp(lang, 0, 2)]);
}

int langFromCode(const QString& code)
{
    const QString c = code.trimmed().toLower();
    if (c.startsWith("de") || c == "d")
        return 0;
    if (c.startsWith("en") || c == "e")
        return 1;
    if (c.startsWith("fr") || c == "f")
        return 2;
    return -1;
}

} // namespace orvik
