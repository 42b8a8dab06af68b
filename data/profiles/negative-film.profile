# The input profile of negative film through the film unit (STR# 16060 item 7).
#
# The negative arrives inverted and masked (the orange mask and the dyes' cross-talk taken
# out by the film's masking matrix), then through gamma 1.8 like every matched scan. What is
# left of the dyes' colours is narrower than the sensor's own: the red and the green a little
# less saturated than the flatbed's, which keeps skin tones from turning orange on matching.
class scnr
version 2.1
space RGB
description "Velmora 5710K Negative Film"
copyright "Velmora"
manufacturer "VLMR"
model "5710"
intent perceptual
date 2026 12 17 0 0 0
white 0.3457 0.3585
red 0.6500 0.3350
green 0.2950 0.6200
blue 0.1500 0.0650
curve gamma 1.8
