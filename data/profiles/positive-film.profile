# The input profile of positive film (slides) through the film unit (STR# 16060 item 9).
#
# Slide dyes reach further than prints, above all in red and green: the primaries are wider
# than the flatbed's so that matching keeps a slide's saturated colours instead of folding
# them onto the display's gamut edge early. Gamma 1.8 and D50 as for the flatbed.
class scnr
version 2.1
space RGB
description "Velmora 5710K Positive Film"
copyright "Velmora"
manufacturer "VLMR"
model "5710"
intent perceptual
date 2026 12 17 0 0 0
white 0.3457 0.3585
red 0.6800 0.3150
green 0.2650 0.6700
blue 0.1400 0.0500
curve gamma 1.8
