#pragma once

// The interface's language. The program's texts are Chinese; on any other desktop the English
// translation embedded in the program replaces them.

#include <QLocale>
#include <QString>

namespace quarn {

// Installs the English translation unless the locale's language is Chinese, where Qt's own
// Chinese texts are installed instead. Call after the application object exists; a second call
// replaces the first. True when English is installed.
bool InstallTranslation(const QLocale& locale = QLocale::system());

// Back to the program's own texts (and Qt's English).
void RemoveTranslation();

// True while the English translation is installed; otherwise the interface speaks the
// program's own language (Chinese).
bool EnglishInstalled();

// text of context in the English translation, whatever the interface's language; text itself
// when the translation has none. Main thread.
QString EnglishText(const char* context, const char* text);

}  // namespace quarn
