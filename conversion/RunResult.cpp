#include "conversion/RunResult.h"

#include "conversion/IConversionOwner.h"

namespace quarn {

std::optional<RunMessage> MessageFor(const RunResult& result)
{
    switch (result.outcome) {
    case RunOutcome::Stopped:
        return std::nullopt;
    case RunOutcome::Failed: {
        std::string text = "转换失败!\n\n输出文件: " + result.path;
        if (!result.reason.empty()) text += "\n\n" + result.reason;
        return RunMessage{text, "错误", MB_ICONERROR};
    }
    case RunOutcome::Completed:
        if (result.reason.empty()) return RunMessage{"转换已成功完成!", "信息", MB_OK};
        // A finished file that lacks what the disc could not give says so.
        return RunMessage{result.reason + "\n\n输出文件: " + result.path, "警告", MB_ICONINFORMATION};
    }
    return std::nullopt;
}

}  // namespace quarn
