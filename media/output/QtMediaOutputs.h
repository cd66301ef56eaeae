#pragma once

// The graph's outputs in a program with windows: pictures on a widget inside the owner the
// graph is given, sound on the default output device.

namespace quarn {

// Installs them for every graph made from now on. GUI thread, once at start.
void UseQtMediaOutputs();

}  // namespace quarn
