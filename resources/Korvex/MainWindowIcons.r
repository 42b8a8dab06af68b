// Korvex: the icon families of the scanning window (its toolbars, status bar and pages), drawn
// by icons/make_window_icons.py: 16 and 32 pixels each (the tone windows' are in ToneWindows.r).

iconfamily (20000) { png "icons/window/20000-16.png"; png "icons/window/20000-32.png"; }  // page button
iconfamily (20002) { png "icons/window/20002-16.png"; png "icons/window/20002-32.png"; }  // page button
iconfamily (20003) { png "icons/window/20003-16.png"; png "icons/window/20003-32.png"; }  // page button
iconfamily (20100) { png "icons/window/20100-16.png"; png "icons/window/20100-32.png"; }  // page button
iconfamily (20101) { png "icons/window/20101-16.png"; png "icons/window/20101-32.png"; }  // page button
iconfamily (20104) { png "icons/window/20104-16.png"; png "icons/window/20104-32.png"; }  // page button
iconfamily (20105) { png "icons/window/20105-16.png"; png "icons/window/20105-32.png"; }  // page button
iconfamily (20106) { png "icons/window/20106-16.png"; png "icons/window/20106-32.png"; }  // page button
iconfamily (20107) { png "icons/window/20107-16.png"; png "icons/window/20107-32.png"; }  // page button
iconfamily (20118) { png "icons/window/20118-16.png"; png "icons/window/20118-32.png"; }  // page button
iconfamily (20200) { png "icons/window/20200-16.png"; png "icons/window/20200-32.png"; }  // status bar
iconfamily (20201) { png "icons/window/20201-16.png"; png "icons/window/20201-32.png"; }  // status bar
iconfamily (20202) { png "icons/window/20202-16.png"; png "icons/window/20202-32.png"; }  // status bar
iconfamily (20203) { png "icons/window/20203-16.png"; png "icons/window/20203-32.png"; }  // status bar
iconfamily (20205) { png "icons/window/20205-16.png"; png "icons/window/20205-32.png"; }  // status bar
iconfamily (20206) { png "icons/window/20206-16.png"; png "icons/window/20206-32.png"; }  // status bar
iconfamily (20300) { png "icons/window/20300-16.png"; png "icons/window/20300-32.png"; }  // toolbar
iconfamily (20301) { png "icons/window/20301-16.png"; png "icons/window/20301-32.png"; }  // toolbar, hovered
iconfamily (20302) { png "icons/window/20302-16.png"; png "icons/window/20302-32.png"; }  // toolbar
iconfamily (20303) { png "icons/window/20303-16.png"; png "icons/window/20303-32.png"; }  // toolbar, hovered
iconfamily (20304) { png "icons/window/20304-16.png"; png "icons/window/20304-32.png"; }  // toolbar
iconfamily (20305) { png "icons/window/20305-16.png"; png "icons/window/20305-32.png"; }  // toolbar, hovered
iconfamily (20306) { png "icons/window/20306-16.png"; png "icons/window/20306-32.png"; }  // toolbar
iconfamily (20307) { png "icons/window/20307-16.png"; png "icons/window/20307-32.png"; }  // toolbar, hovered
iconfamily (20308) { png "icons/window/20308-16.png"; png "icons/window/20308-32.png"; }  // toolbar
iconfamily (20309) { png "icons/window/20309-16.png"; png "icons/window/20309-32.png"; }  // toolbar, hovered
iconfamily (20310) { png "icons/window/20310-16.png"; png "icons/window/20310-32.png"; }  // toolbar
iconfamily (20311) { png "icons/window/20311-16.png"; png "icons/window/20311-32.png"; }  // toolbar, hovered
iconfamily (20312) { png "icons/window/20312-16.png"; png "icons/window/20312-32.png"; }  // toolbar
iconfamily (20313) { png "icons/window/20313-16.png"; png "icons/window/20313-32.png"; }  // toolbar, hovered
iconfamily (20314) { png "icons/window/20314-16.png"; png "icons/window/20314-32.png"; }  // toolbar
iconfamily (20315) { png "icons/window/20315-16.png"; png "icons/window/20315-32.png"; }  // toolbar, hovered
iconfamily (20316) { png "icons/window/20316-16.png"; png "icons/window/20316-32.png"; }  // toolbar
iconfamily (20317) { png "icons/window/20317-16.png"; png "icons/window/20317-32.png"; }  // toolbar, hovered
iconfamily (20318) { png "icons/window/20318-16.png"; png "icons/window/20318-32.png"; }  // toolbar
iconfamily (20319) { png "icons/window/20319-16.png"; png "icons/window/20319-32.png"; }  // toolbar, hovered
iconfamily (20320) { png "icons/window/20320-16.png"; png "icons/window/20320-32.png"; }  // toolbar
iconfamily (20321) { png "icons/window/20321-16.png"; png "icons/window/20321-32.png"; }  // toolbar, hovered
iconfamily (20322) { png "icons/window/20322-16.png"; png "icons/window/20322-32.png"; }  // toolbar
iconfamily (20323) { png "icons/window/20323-16.png"; png "icons/window/20323-32.png"; }  // toolbar, hovered
iconfamily (20400) { png "icons/window/20400-16.png"; png "icons/window/20400-32.png"; }  // page button
iconfamily (20500) { png "icons/window/20500-16.png"; png "icons/window/20500-32.png"; }  // simple toolbar
iconfamily (20501) { png "icons/window/20501-16.png"; png "icons/window/20501-32.png"; }  // simple toolbar, hovered
iconfamily (20502) { png "icons/window/20502-16.png"; png "icons/window/20502-32.png"; }  // simple toolbar
iconfamily (20503) { png "icons/window/20503-16.png"; png "icons/window/20503-32.png"; }  // simple toolbar, hovered
iconfamily (20504) { png "icons/window/20504-16.png"; png "icons/window/20504-32.png"; }  // simple toolbar
iconfamily (20505) { png "icons/window/20505-16.png"; png "icons/window/20505-32.png"; }  // simple toolbar, hovered
iconfamily (20506) { png "icons/window/20506-16.png"; png "icons/window/20506-32.png"; }  // simple toolbar
iconfamily (20507) { png "icons/window/20507-16.png"; png "icons/window/20507-32.png"; }  // simple toolbar, hovered
iconfamily (20508) { png "icons/window/20508-16.png"; png "icons/window/20508-32.png"; }  // simple toolbar
iconfamily (20509) { png "icons/window/20509-16.png"; png "icons/window/20509-32.png"; }  // simple toolbar, hovered
iconfamily (20510) { png "icons/window/20510-16.png"; png "icons/window/20510-32.png"; }  // simple toolbar
iconfamily (20511) { png "icons/window/20511-16.png"; png "icons/window/20511-32.png"; }  // simple toolbar, hovered
iconfamily (20512) { png "icons/window/20512-16.png"; png "icons/window/20512-32.png"; }  // simple toolbar
iconfamily (20513) { png "icons/window/20513-16.png"; png "icons/window/20513-32.png"; }  // simple toolbar, hovered
iconfamily (21000) { png "icons/window/21000-16.png"; png "icons/window/21000-32.png"; }  // page button, hovered
iconfamily (21002) { png "icons/window/21002-16.png"; png "icons/window/21002-32.png"; }  // page button, hovered
iconfamily (21003) { png "icons/window/21003-16.png"; png "icons/window/21003-32.png"; }  // page button, hovered
iconfamily (21100) { png "icons/window/21100-16.png"; png "icons/window/21100-32.png"; }  // page button, hovered
iconfamily (21101) { png "icons/window/21101-16.png"; png "icons/window/21101-32.png"; }  // page button, hovered
iconfamily (21104) { png "icons/window/21104-16.png"; png "icons/window/21104-32.png"; }  // page button, hovered
iconfamily (21105) { png "icons/window/21105-16.png"; png "icons/window/21105-32.png"; }  // page button, hovered
iconfamily (21106) { png "icons/window/21106-16.png"; png "icons/window/21106-32.png"; }  // page button, hovered
iconfamily (21107) { png "icons/window/21107-16.png"; png "icons/window/21107-32.png"; }  // page button, hovered
iconfamily (21118) { png "icons/window/21118-16.png"; png "icons/window/21118-32.png"; }  // page button, hovered
iconfamily (21400) { png "icons/window/21400-16.png"; png "icons/window/21400-32.png"; }  // page button, hovered
iconfamily (30007) { png "icons/window/30007-16.png"; png "icons/window/30007-32.png"; }  // page button
iconfamily (30100) { png "icons/window/30100-16.png"; png "icons/window/30100-32.png"; }  // page button
iconfamily (30200) { png "icons/window/30200-16.png"; png "icons/window/30200-32.png"; }  // page button
iconfamily (31007) { png "icons/window/31007-16.png"; png "icons/window/31007-32.png"; }  // page button, hovered
