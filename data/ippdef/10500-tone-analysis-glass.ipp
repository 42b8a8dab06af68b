# Automatic tone analysis (module 0x10500) for this scanner, prints on the glass (source kind
# 0x1080). The analysis looks at a reduced copy of the scan (about 75 dpi: the preview image
# or a multi-scan frame) and first decides what the document is.
#
# How it decides. Each edge histogram (counts of the level difference between neighbouring
# pixels, across and down) is turned into a log profile; a line through its middle bands gives
# a slope, scaled by the width of the busy part of the density histogram, so one figure per
# direction and channel: Kx (across), Ky (down). The figure tells how fast large steps become
# rare. On a photograph steps fall off steadily with their size (figures of -1.0 to -1.6 on
# real photographs at 75 dpi); a smooth photograph or one with wide flat areas falls off
# steeply (-5 and below); a text page has almost only flat pairs and full-contrast strokes, so
# its profile is flat (-0.01 to -0.45, type on paper, a scanned class diagram of boxed text);
# a drawing or a screenshot has long runs along one direction: one figure photo-like (-1.0 to
# -2.0) and the other text-like (-0.2 to -0.3).
#
# The thresholds (numerator / denominator, single precision):
#   clip depth 3.5 decades: bins rarer than one in 3000 pixels drop out of the log profile.
#     At 2.5 too little is left (text pages came out 0.0 or illustration, screenshots pure
#     photo); at 4.5 film-like noise joins the profile and screenshots read as text.
#   pure text  > -0.05  every figure: clean type on white (measured -0.003 to -0.02);
#   text       > -0.6   every figure: any page of type, also with paper noise and boxes
#     (-0.01 to -0.45), well above the photographs' -1.0;
#   photo (all) -0.9: when every across figure or every down figure lies below it, the image
#     is not a drawing; a drawing keeps one direction above it (its long straight runs);
#   photo (one) -3.5: a drawing may have no figure below this (screenshots reach -3.0 in one
#     channel); a colour chart with a steep channel goes on to the photo and text tests;
#   pure photo < -6.0  every figure: smooth photographs with soft gradients (-9 to -13).
# Flat-colour cartoons (figures of -2 to -8 in both directions) come out as photographs; their
# tone then follows the photo curve, which leaves flat colours flat. Bar charts and diagrams
# with hard edges on white (steps of none or full contrast, like type) come out as text, whose
# curve keeps their flat areas flat and their edges crisp. Measured on: rendered type pages,
# JPEG photographs, screenshots and diagrams reduced to 75 dpi, each also with blur and noise
# as a scan adds them.
#
# Second base gamma codes (photo, text, illustration, through): 0xA1 photographs build their
# curve on the base curve of select 1 (a gentle midtone lift, module 0x10700); 0x33 text
# takes none; 0xA2 illustrations build on select 2, for which module 0x10700 has no table of
# its own, so the common (identity) table stands in; 0x33 through takes none.
#
# Algorithm selectors: version 1.0 for photo, text, illustration and through (byte 1), whose
# parameters are the few below. The version-1.1 rows are filled for when a selector is
# switched to 2.
module 0x10500
product "QZ-71045K"
stamp 0x20261216
option 0x1080

u32 3 0                         # version 3, unused word
i32 35 10                       # clip depth 3.5 decades
i32 -5 100                      # pure text
i32 -6 10                       # text
i32 -9 10                       # photo, all figures
i32 -35 10                      # photo, one figure
i32 -60 10                      # pure photo
i32 1 10000                     # F1: clip factors of the photo and illustration curves in 1/10000
i32 1 1000                      # F1 of the text curve: its clip factors in 1/1000
u8 0xA1 0x33 0xA2 0x33          # second base gamma codes
# Version 1.0 and text (entries 0 to 14). Photo: 2 exposure chosen automatically, 3 and 4 half
# of the fitted gamma change (50/100) below and above 1, 5 and 6 clip 0.05 % of the pixels as
# highlight and 0.10 % as shadow (x F1). Text: 7 full strength, 8 second exponent 1
# (100; at most 100 gives an exponent of 1 or more, under which every factor of a text entry
# grows with its level, so the text tables rise),
# 9 and 10 clip 2 % light (paper) and 1 % dark (ink) (x its F1). Illustration: 11 and 12 a
# third of the change, 13 and 14 clip 0.02 % each, so flat colours are not pushed to white.
u32 0 0  0 50 50 5 10  100 100 20 10  33 33 2 2
at 140
u8 1 1 1 1                      # algorithm selectors: version 1.0
i32 1 100000                    # D1: version-1.1 clip and width factors in 1/100000
at 160
# Photo version 1.1 (entries 0-27): clip factors highlight max/min, midtone max/min, shadow
# max/min; highlight thresholds 1-3 and catchlight width; shadow thresholds 1-3 and solid
# width; change limit; effects; 17 unused; shoulder 041-043 and toe 051-053 strengths; range
# widths 063, 066, 064, 065.
# Midtone max and min are where the power curve reaches full output and 0, so they clip less
# than the shoulder and toe connections (highlight min, shadow max) and more than the ends:
# 0.5 % at both, 2 % at the connections. (Midtone factors of 40 % and 60 % put both limits on
# the same level, leaving the 16384-level change limit to place them blindly.)
u32 5 2000 500 500 2000 10  20 50 100 300  20 50 100 300  16384 50 50 0  20 0 0 20 0 0
u32 500 500 2000 2000
at 272
# Illustration version 1.1: the same, with narrower clips and a third of the change.
u32 2 1000 200 200 1000 4  10 20 50 200  10 20 50 200  8192 33 33 0  10 0 0 10 0 0
u32 300 300 1500 1500
at 432
# Through and colour-managed version 1.1 (entries 0-21): clips only, no change of gamma.
u32 5 50 100 10  20 50 100 300  20 50 100 300  8192 0 0 0 0 0 0 0 0 0
at 528
u32 5 50 100 10  20 50 100 300  20 50 100 300  8192 0 0 0 0 0 0 0 0 0
at 768
