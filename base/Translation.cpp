/*
 * Switches the interface's language by installing either a translator for the program's texts or
 * one for Qt's, not both. Each is owned by a function-local static, while the application object
 * merely points to it. InstallTranslation clears both before it loads anything. EnglishText looks
 * texts up in a separate translator that is not installed.
 */
#include "base/Translation.h"

#include <memory>

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace quarn {

namespace {

// The English translation, compiled from resources/i18n/quarn_en.ts into the program.
const QString kEnglish = QStringLiteral(":/i18n/quarn_en.qm");

std::unique_ptr<QTranslator>& Installed()
{
    static std::unique_ptr<QTranslator> translator;
    return translator;
}

// Qt's own texts (the file dialog's labels, its buttons) in the interface's language; English
// is built in.
std::unique_ptr<QTranslator>& QtTexts()
{
    static std::unique_ptr<QTranslator> translator;
    return translator;
}

void InstallQtTexts(const QLocale& locale)
{
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        return;  // not installed: Qt's dialogs stay English
    }
    QCoreApplication::installTranslator(translator.get());
    QtTexts() = std::move(translator);
}

}  // namespace

bool InstallTranslation(const QLocale& locale)
{
    RemoveTranslation();
    // The result tells only about English, so this branch returns false even when Qt's Chinese
    // texts were loaded.
    if (locale.language() == QLocale::Chinese) {
        InstallQtTexts(locale);
        return false;
    }
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(kEnglish)) return false;
    QCoreApplication::installTranslator(translator.get());
    Installed() = std::move(translator);
    return true;
}

QString EnglishText(const char* context, const char* text)
{
    // Loaded once, at the first call; a failed load is kept as null, so later calls return text
    // without trying again.
    static const std::unique_ptr<QTranslator> english = [] {
        auto translator = std::make_unique<QTranslator>();
        if (!translator->load(kEnglish)) translator.reset();
        return translator;
    }();
    const QString translated = english ? english->translate(context, text) : QString();
    return translated.isEmpty() ? QString::fromUtf8(text) : translated;
}

bool EnglishInstalled()
{
    return Installed() != nullptr;
}

void RemoveTranslation()
{
    // Taken out of the application before reset destroys it.
    if (Installed()) QCoreApplication::removeTranslator(Installed().get());
    Installed().reset();
    if (QtTexts()) QCoreApplication::removeTranslator(QtTexts().get());
    QtTexts().reset();
}

}  // namespace quarn
