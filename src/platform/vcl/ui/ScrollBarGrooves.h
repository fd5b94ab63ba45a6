#pragma once
// Scroll bars whose groove is painted from a cached pixmap.
//
// Qt's raster engine hands a fill of more than about a hundred rows to its thread pool and waits
// for it. The groove of a tall scroll bar (a gradient over the whole bar, its edge lines) is such
// a fill, and waking the pool's threads costs more than the fill itself, most of all on a virtual
// machine: a bar repainted as an editor shows a new text took a quarter of a node switch. The
// groove does not depend on the bar's value, so it is painted once per size, state and palette
// and then copied (row by row when it is opaque, as it usually is); the slider and the arrows are
// painted as always, over it.

class QAbstractScrollArea;

namespace vcl {

// Gives both scroll bars of `area` the cached groove, in the application's style.
void CacheScrollBarGrooves(QAbstractScrollArea& area);

} // namespace vcl
