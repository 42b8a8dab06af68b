# Automatic tone analysis (module 0x10500), negative film (source kind 0x3200): the inverted
# film image, reduced like a print. The criteria are those of prints on the glass
# (10500-tone-analysis-glass.ipp says why); the curves are the same, since the inversion and
# the film unit's gain have already set the overall density.
module 0x10500
product "QZ-71045K"
stamp 0x20261216
option 0x3200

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
