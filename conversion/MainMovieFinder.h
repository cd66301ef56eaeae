#pragma once

// The fast run through a disc's introduction to its main movie after opening: the disc plays
// at eight times real time; a title shorter than 30 minutes asks for the root menu (once), a
// menu's highlighted button is activated as soon as it changes, and the first time report in a
// title of 30 minutes or more ends the search there.
//
// It also gives up, so a disc without a main movie (episodes, a music disc) is not fast-forwarded
// for ever: when every title has been seen, when the menus led round in a circle (more button
// activations than the disc has titles), or when playback stopped. The owner adds its own
// limits (a time budget, the user's interrupt). GUI thread only.

#include <set>

namespace quarn {

// A main movie lasts this long at least.
inline constexpr int kMainMovieSeconds = 30 * 60;

class CDvdMpcCore;

class MainMovieFinder {
public:
    enum class State { Idle, Searching, Found, GaveUp };

    // titleCount: the disc's usable titles.
    void Start(CDvdMpcCore& core, int titleCount);
    // The core's time, button and domain reports while searching.
    void OnTimeChanged();
    void OnButtonChanged();
    void OnDomainChanged(int domain);
    // Ends the search without a result (another DVD opened, the owner's budget spent).
    void Cancel();

    State state() const { return state_; }
    bool Searching() const { return state_ == State::Searching; }
    // The main movie's title, 0 unless found.
    int Found() const { return found_; }

private:
    CDvdMpcCore* core_ = nullptr;
    State state_ = State::Idle;
    int titleCount_ = 0;
    int found_ = 0;
    bool rootMenuShown_ = false;
    int activations_ = 0;
    std::set<int> seen_;
};

}  // namespace quarn
