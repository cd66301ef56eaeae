#pragma once

// The interface's language. The program's texts are Chinese; on any other desktop the English
// translation embedded in the program replaces them.

#include <QLocale>

namespace quarn {

// Installs the English translation unless the locale's language is Chinese. Call after the
// application object exists; a second call replaces the first. True when English is installed.
bool InstallTranslation(const QLocale& locale = QLocale::system());

// Back to the program's own texts.
void RemoveTranslation();

}  // namespace quarn
