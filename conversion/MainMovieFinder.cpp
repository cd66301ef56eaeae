/*
 * Drives a small state machine from the core's reports: Start arms it, and the handlers act only
 * while it is Searching. Time reports judge the current title, button reports press on through
 * menus, and a stop ends the search. The outcome stays readable until the next Start.
 */
#include "conversion/MainMovieFinder.h"

#include "player/CDvdMpcCore.h"

namespace quarn {

void MainMovieFinder::Start(CDvdMpcCore& core, int titleCount)
{
    core_ = &core;
    state_ = State::Searching;
    titleCount_ = titleCount;
    found_ = 0;
    rootMenuShown_ = false;
    activations_ = 0;
    seen_.clear();
}

void MainMovieFinder::Cancel()
{
    if (state_ == State::Searching) state_ = State::Idle;
}

void MainMovieFinder::OnTimeChanged()
{
    if (state_ != State::Searching) return;
    const DvdStatus status = core_->Status();
    if (status.domain == DVD_DOMAIN_Stop) {
        state_ = State::GaveUp;
        return;
    }
    if (status.domain != DVD_DOMAIN_Title) return;
    seen_.insert(status.title);
    const DVD_HMSF_TIMECODE length = UnpackHmsf(status.totalTime);
    // Hours need their own test, as 1:05 has only 5 in bMinutes. Tested before the count below, so
    // the last unseen title can still be found.
    if (length.bHours > 0 || length.bMinutes >= kMainMovieSeconds / 60) {
        found_ = status.title;
        state_ = State::Found;
        return;
    }
    if (static_cast<int>(seen_.size()) >= titleCount_) {
        state_ = State::GaveUp;
        return;
    }
    // A refused request leaves the flag unset, so the next time report asks again.
    if (!rootMenuShown_ && core_->ShowRootMenu()) rootMenuShown_ = true;
}

// A disc that stops (or whose reading was given up) reports no further time.
void MainMovieFinder::OnDomainChanged(int domain)
{
    if (state_ == State::Searching && domain == DVD_DOMAIN_Stop) state_ = State::GaveUp;
}

void MainMovieFinder::OnButtonChanged()
{
    if (state_ != State::Searching) return;
    // With 5 titles, the sixth successful activation gives up.
    if (core_->ActivateHighlightedButton() && ++activations_ > titleCount_) state_ = State::GaveUp;
}

}  // namespace quarn
