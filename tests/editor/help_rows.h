// The help window's rows as the user sees them once the start-up has stored the
// right arrow: screen rows 2-20, UTF-8 for readability.
#pragma once

namespace velmo::testing {

// Each string is one screen row of the help window, written in UTF-8 and turned into code page 437
// by the tests before they compare it with the stored image. A row is 80 characters after
// conversion, although box lines and arrows take several bytes each here, so a byte offset into
// these literals is not a screen column. Index 0 stands for screen row 2, and index 11, the F7
// row, carries the right arrow at column 48, which the test replaces with a dot while the arrow is
// not yet stored.
inline const char* const HELP_ROWS[19] = {
    "╠══════════════════════════════════════╤═══════════════════════════════════════╣",
    "║ FUNCTIONS:                           │ EDITING KEYS:                         ║",
    "║  Ctrl-C ........ Change screen color │  Enter ◄─┘ ...... Start next line     ║",
    "║  F1 HELP ....... Display this HELP   │  Ctrl-Enter ..... Start new line      ║",
    "║  F2 TIME ....... Display time        │  Ins ............ Toggle insert/over  ║",
    "║  Shft F2 ....... Total time field    │  Del ............ Delete character    ║",
    "║  F3 DIR ........ Display files       │  Bksp ◄── ....... Delete char left    ║",
    "║  F4 PRI ........ Prioritize tasks    │  Ctrl-Bksp ...... Delete line         ║",
    "║  F5 MARK ....... Mark tasks to file  │                                       ║",
    "║  Shft F5 ....... F5, no file prompt  ├───────────────────────────────────────╢",
    "║  F6 SORT ....... Sort list by field  │ CURSOR MOVEMENT:                      ║",
    "║  F7 CLEAR ...... Clear do-list       │  ↑,↓,←,→......... Move cursor one char║",
    "║  F8 PRINT ...... Print do-list       │  Tab/Shft-Tab ... Next/previous field ║",
    "║  F9 GET ........ Load do-list file   │  PgUp/PgDn ...... Scroll one line     ║",
    "║  Shft F9 ....... F9, no file prompt  │  Ctrl-PgUp/PgDn.. Scroll one page     ║",
    "║  F10 SAVE ...... Save do-list file   │  Home/End ....... Begin/end of line   ║",
    "║  Shft F10 ...... F10, no file prompt │  Ctrl-Home/End .. Begin/end of list   ║",
    "║  Esc ........... Exit ZefVELMO       │                                       ║",
    "╠══════════╦═══════════════════════════╧════════════════════════════╦══════════╣",
};

}  // namespace velmo::testing
