# Back-light correction (module 0x10B00) for this scanner, devTypeOption 0.
#
# The correction measures the whole image: the share of dark and of bright pixels in the area
# it is given, and a coarse map of local brightness (cell means, blurred over a few cells).
# Only an image with both a dark subject and a bright background is taken for back-lit; any
# other image is left as it is (result 26). Then every place whose local brightness is below
# the lift level has its luminance raised by a gamma 1 / (1 + strength x depth²), depth being
# how far below the level the place is (0 at the level, 1 at black), and the pixel's channels
# follow by the same factor. Places above the level keep their pixels exactly: the bright
# background, and with it the picture's highlights, do not move.
#
# Requests: kind 0 positive film, 1 negative film (already inverted when it arrives), 2 a print
# on the glass; level 0, 1, 2 for the user's settings 1, 2, 3.
#
# Why the values are what they are (all in thousandths).
# - Dark at or below 250 (64 of 255) and bright at or above 700 (179 of 255): a back-lit
#   subject sits in the lowest quarter of the range, the sky or window behind it in the upper
#   third; ordinary pictures have most of their pixels between the two.
# - At least 120 dark and 200 bright: a subject of an eighth of the picture against a fifth of
#   sky. A night scene (dark, no bright part) and a snow scene (bright, no dark part) fail one
#   test each and are left alone.
# - Lift below 450: a place must be darker than the middle tones before it is touched, so the
#   mid-tones of the subject's surroundings and everything brighter stay as scanned.
# - Strength 800, 1400, 2200: the darkest places get a gamma of 0.56, 0.42 and 0.31, lifting a
#   subject at 12 % luminance to about 30 %, 41 % and 52 % - the user's three steps of "a
#   little", "clearly" and "strongly". A stronger lift brings up the noise of the shadows more
#   than their detail on an 8-bit scan.
# - Slides (kind 0) take less (700, 1200, 1800): their shadows are the film's densest parts,
#   where the scan is noisiest. Negatives (kind 1) take the print's values: an inverted
#   negative's shadows come from the film's thinnest parts and carry the cleanest signal.
# - Cells of 30 (3 % of the longer side): a face in a portrait spans several cells, so it is
#   lifted as a whole and its own light and shade (the contrast inside it) stay.
module 0x10B00
product "QZ-71045K"
stamp 0x20261217
option 0
frame "MLPPSB" 0x20000

table 16    # u8 kind, u8 level, u16 dark, bright, dark share, bright share, lift below, strength, cell
  row u8 0 0 u16 250 700 120 200 450  700 30
  row u8 0 1 u16 250 700 120 200 450 1200 30
  row u8 0 2 u16 250 700 120 200 450 1800 30
  row u8 1 0 u16 250 700 120 200 450  800 30
  row u8 1 1 u16 250 700 120 200 450 1400 30
  row u8 1 2 u16 250 700 120 200 450 2200 30
  row u8 2 0 u16 250 700 120 200 450  800 30
  row u8 2 1 u16 250 700 120 200 450 1400 30
  row u8 2 2 u16 250 700 120 200 450 2200 30
end
