#pragma once

namespace tintrel {

// Clears the upper halves of the processor's wide vector registers when something else left them in use.
// Qt's own fill routines return with them dirty, and until they are cleared every plain double operation pays
// for it: the Auto-LUT fit ran 9 times slower on the GUI thread after a QImage::fill. The bulk routines of the
// engine call this on entry; it costs a cycle.
void clearUpperVectorState();

} // namespace tintrel
