#pragma once

#include <QString>

namespace orvik {

// The text in the current UI language; a text in neither table comes back unchanged.
QString L(const QString& text);
QString L(const char* text);

// Makes lang the UI language (g_lang) and switches Qt's own texts (file dialogs, standard menus) to it.
// Every change of the language goes through here.
void setLanguage(int lang);

// "de", "en" or "fr" for a language index (clamped).
QString langCode(int lang);

// The language index of a code such as "de", "de-AT", "English", "f"; -1 when none fits.
int langFromCode(const QString& code);

} // namespace orvik
