/*
 * Turns the outcome of a run into the translated text, title and icon of a message box: an error
 * with its reason for a failure, a plain success or a warning for a completed run, and nothing for
 * a stop.
 */
#include "conversion/RunResult.h"

#include <QCoreApplication>

#include "conversion/IConversionOwner.h"

namespace quarn {

namespace {

std::string Tr(const char* text)
{
    return QCoreApplication::translate("RunResult", text).toStdString();
}

}  // namespace

std::optional<RunMessage> MessageFor(const RunResult& result)
{
    switch (result.outcome) {
    case RunOutcome::Stopped:
        return std::nullopt;
    case RunOutcome::Failed: {
        std::string text = Tr(QT_TRANSLATE_NOOP("RunResult", "转换失败!\n\n输出文件: ")) + result.path;
        if (!result.reason.empty()) text += "\n\n" + result.reason;
        return RunMessage{text, Tr(QT_TRANSLATE_NOOP("RunResult", "错误")), MB_ICONERROR};
    }
    case RunOutcome::Completed:
        // For a completed run a reason means that something is absent from the file.
        if (result.reason.empty()) {
            return RunMessage{Tr(QT_TRANSLATE_NOOP("RunResult", "转换已成功完成!")), Tr(QT_TRANSLATE_NOOP("RunResult", "信息")), MB_OK};
        }
        // A finished file that lacks what the disc could not give says so.
        return RunMessage{result.reason + "\n\n" + Tr(QT_TRANSLATE_NOOP("RunResult", "输出文件: ")) + result.path,
                          Tr(QT_TRANSLATE_NOOP("RunResult", "警告")), MB_ICONINFORMATION};
    }
    // Each case above returns, so only a value outside the enumerators gets here.
    return std::nullopt;
}

}  // namespace quarn
