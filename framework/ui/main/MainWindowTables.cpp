// The scanning window's tables: the icon families it registers and its help tags.
#include "framework/ui/main/CLumivastUI.h"

// Toolbar (each icon's hovered form follows it), the simple toolbar, the status bar, the pages'
// buttons and their hovered forms, the tone windows' buttons.
const SInt32 CLumivastUI::sIcons[kIconCount] = {
    20300, 20301, 20302, 20303, 20304, 20305, 20306, 20307, 20308, 20309, 20310, 20311,
    20312, 20313, 20314, 20315, 20316, 20317, 20318, 20319, 20320, 20321, 20322, 20323,
    20500, 20501, 20502, 20503, 20504, 20505, 20506, 20507, 20508, 20509, 20510, 20511,
    20512, 20513,
    20200, 20201, 20202, 20203, 20205, 20206,
    20000, 20002, 20003, 20100, 20101, 20104, 20105, 20106, 20107, 20118, 20400, 30007,
    30100, 30200,
    21000, 21002, 21003, 21100, 21101, 21104, 21105, 21106, 21107, 21118, 21400, 31007,
    20108, 20109, 20110, 20111, 20112, 20113, 20114, 30000, 30001, 30002, 30003, 30010,
    30020, 30030, 30040, 30050,
};

// String lists: 16100 the window's own panes, 16101 the simple page and the simple toolbar,
// 16103 the advanced page's main section, 16106 its image-correction and tone sections.
const SBalloonTip CLumivastUI::sBalloon[kBalloonCount] = {
    {'tCrp', 16100, 1},  {'tMvI', 16100, 2},  {'tZom', 16100, 3},  {'PrvB', 16100, 4},
    {'Scan', 16100, 5},  {'ZomB', 16100, 6},  {'Cler', 16100, 9},  {'AuCr', 16100, 10},
    {'NePo', 16100, 11}, {'Mirr', 16100, 12}, {'t270', 16100, 13}, {'t 90', 16100, 14},
    {'tRlr', 16100, 15}, {'tIfo', 16100, 16}, {'ThuB', 16100, 17}, {3000, 16100, 18},
    {'stCI', 16100, 19}, {'stRe', 16100, 20}, {'stHo', 16100, 21}, {'stVe', 16100, 22},
    {'DaSi', 16100, 23}, {'ImgV', 16100, 24},

    {'sIms', 16101, 1},  {'sOsz', 16101, 2},  {'sAsp', 16101, 3},  {'MuPh', 16101, 4},
    {'Prev', 16101, 5},  {'SScn', 16101, 6},  {'StIf', 16101, 7},  {'SMir', 16101, 8},
    {'sPps', 16101, 9},  {'St27', 16101, 10}, {'St90', 16101, 11}, {'SAuC', 16101, 12},
    {'SThu', 16101, 13},

    {'aIms', 16103, 1},  {'aFSz', 16103, 2},  {'aCMd', 16103, 3},  {'aRes', 16103, 4},
    {'aCRs', 16103, 5},  {'aUnt', 16103, 6},  {'aWid', 16103, 7},  {'aHei', 16103, 8},
    {'aWiS', 16103, 9},  {'aHeS', 16103, 12}, {'aSca', 16103, 13}, {'MuCp', 16103, 14},
    {'RsMc', 16103, 15}, {'KPro', 16103, 16},

    {'moIr', 16106, 1},  {'unSh', 16106, 2},  {'gerC', 16106, 3},  {'gerG', 16106, 4},
    {'reDu', 16106, 5},  {'LigH', 16106, 7},  {'hiQu', 16106, 8},  {'scCa', 16106, 9},
    {'auTs', 16106, 10}, {'maCh', 16106, 11}, {'GEts', 16106, 14}, {'ReSe', 16106, 15},
    {'caLi', 16106, 16}, {'TnBC', 16106, 18}, {'TnGm', 16106, 19}, {'TnHg', 16106, 20},
    {'TnCv', 16106, 21}, {'vExp', 16106, 22}, {'TnBW', 16106, 24}, {'ToSe', 16106, 25},
    {'ToLo', 16106, 27}, {'ToSa', 16106, 28},
};
