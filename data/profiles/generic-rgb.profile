# A display profile of the classic Mac display: the colours and gamma 1.8 of the displays the
# driver's users had, one of the output profiles the preferences offer besides the system's.
class mntr
version 2.1
space RGB
description "Generic RGB Profile"
copyright "Velmora"
intent perceptual
date 2026 12 17 0 0 0
white 0.3127 0.3290
red 0.6250 0.3400
green 0.2800 0.5950
blue 0.1550 0.0700
curve gamma 1.8
