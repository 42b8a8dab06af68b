# The flatbed's input profile (STR# 16060 item 5): prints and other reflective originals.
#
# What reaches colour matching is the final scan after the software gamma step, which puts
# the data through gamma 1.8 (scan flows of the matching colour setting): the curve is 1.8.
# The white is D50: the shading makes the calibration strip under the lamp the scan's white,
# and the lamp is a cold-cathode tube near 5000 K. The primaries are the sensor's filters as
# the soft masking leaves them: red and blue close to sRGB's, green a little deeper, as the
# green filters of CCD scanners are; prints seldom reach beyond them.
class scnr
version 2.1
space RGB
description "Velmora 5710K Flatbed"
copyright "Velmora"
manufacturer "VLMR"
model "5710"
intent perceptual
date 2026 12 17 0 0 0
white 0.3457 0.3585
red 0.6600 0.3300
green 0.2800 0.6400
blue 0.1450 0.0550
curve gamma 1.8
