#include "editor/leaving.h"

#include "editor/popup.h"

namespace velmo {

// Prioritizing and marking are left here first, and unsaved changes offered for
// saving, once those modes and SAVE exist; for now every Esc ends the pop-up.
void leave_list(Popup& p) { leave_popup(p); }

}  // namespace velmo
