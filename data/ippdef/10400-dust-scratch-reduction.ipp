# Image-based dust and scratch reduction (module 0x10400) for this scanner; the reader does
# not look at the device-type option.
#
# Which requests the driver makes. The final-image pipeline runs this filter on prints on the
# glass only (never on film, never on black-and-white output), before scaling, so it sees the
# resolution the device really scanned at. With dust removal on, the scanner raises every
# request to 400, 800, 1600 or 3200 dpi (its dust-removal resolution list), and those four are
# the whole of table 1: any other resolution would fail the scan with 21. The document type
# arrives as 0 (no recognition, through or colour-managed), 0x1000 text, 0x2000 illustration,
# 0x3000 photo or 0xF000 undetermined (pure text and pure photo arrive masked to 0x1000 and
# 0x3000); all five are in table 2. Level 2 is the strongest setting, 0 the gentlest; every
# resolution has a pair for every level in both parameter tables.
#
# Why the values are what they are.
# - Methods: text pages take the text method, which only touches a speck whose whole
#   surroundings are plain paper, so strokes (which always cross the neighbourhood's border)
#   cannot be touched. Everything else takes the photo method: pictures, illustrations (flat
#   colour areas are where the photo method's dominance test is surest) and unrecognised pages.
# - Dust on a print or the glass is 10 to 150 micrometres across: 1 to 3 pixels at 400 dpi, up
#   to 20 at 3200 dpi. Levels 0, 1, 2 take specks up to about 80, 120 and 160 micrometres
#   (2, 2, 3 px at 400 dpi; 3, 4, 5 at 800; 5, 8, 10 at 1600; 10, 15, 20 at 3200). The photo
#   radius of each is the least for which such a speck fills no more of the square than the
#   dominance test leaves to it (40, 45, 48 %), so the median is the surrounding tone, and
#   for which the run of trunc(r) + 1 pixels spans the speck's width.
# - Photo probes: the near probe is the neighbour (two pixels at 3200 dpi, where a pixel is
#   8 micrometres and edges are soft); the far probe reaches just past the widest speck of the
#   level, so a speck's first pixel differs from both. The thresholds are 6 x the contrast a
#   speck must have on a grey or neutral colour pixel (3 x two differences, or six sample
#   differences): 40, 30 and 24 levels for levels 0, 1, 2 - paper grain and print screens
#   stay well below 20.
# - Dominance: 60, 55 and 52 % of the neighbourhood in one tone window. A real edge splits its
#   neighbourhood near 50/50 and never passes, nor does texture (foliage, fabric, hair); a
#   speck on a smooth area leaves well over 60 % to the area. The windows are 40, 48 and 56
#   levels on a linear scale mapped through a gamma of 2.2 (the head's 22/10), the encoding of
#   the scanner's output, so they are wide in the shadows, where scans are noisier, and narrow
#   in the highlights.
# - Least deviation 24, 20, 16 levels: a pixel that is already close to the median is not
#   worth replacing and ends the run, which keeps a run from painting into detail.
# - Text radius: the interior inside the border (2 x trunc(r) - 1 pixels) must stay smaller
#   than the smallest full stop or i-dot of 6-point type (0.2 mm: 3 px at 400 dpi, 25 at
#   3200), so the interiors are 1 px at every level at 400 dpi (a larger speck there is the
#   size of a full stop: the levels differ in contrast and share only), 1, 3, 5 px at 800 dpi
#   and up to 5, 9, 15 px at 3200 dpi.
# - Text specks: contrast 64, 48, 40 (a speck must really stand out); background band 32 to
#   40 levels (paper and its noise, about +-10 levels in a scan); keep band 16 to 24 levels
#   (what is already paper stays as scanned); 60, 55, 50 % of the neighbourhood on paper.
#   The same values serve dark specks on light paper and light specks on dark areas.
# The filter's tests run these rows on synthetic scans: specks and thin scratches go at every
# level, flat areas and clean text come out unchanged.
module 0x10400
product "QZ-71045K"
stamp 0x20261216
frame "FTPPSB" 0x20001

table 16                            # 1: scan resolutions
  row u16 400
  row u16 800
  row u16 1600
  row u16 3200
end

table 16                            # 2: document types: u16 type, u8 mode (0 copy, 1 photo, 2 text)
  row u16 0x0000 u8 1               # no recognition: most likely a picture
  row u16 0x1000 u8 2               # text
  row u16 0x2000 u8 1               # illustration
  row u16 0x3000 u8 1               # photo
  row u16 0xF000 u8 1               # undetermined
end

table 32                            # 3: photo pairs (gamma 22/10 in the head)
  head u8 22 10
  #       key: res  level  13 reserved | near far threshold | widthR dominance widthG widthB | radius x 10 | least deviation
  row u16 400  u8 0 u32 0 0 0 u8 0   u8 1 2  u16 240  u8 40 60 40 40  u16 20  u8 24
  row u16 400  u8 1 u32 0 0 0 u8 0   u8 1 3  u16 180  u8 48 55 48 48  u16 25  u8 20
  row u16 400  u8 2 u32 0 0 0 u8 0   u8 1 3  u16 144  u8 56 52 56 56  u16 30  u8 16
  row u16 800  u8 0 u32 0 0 0 u8 0   u8 1 3  u16 240  u8 40 60 40 40  u16 20  u8 24
  row u16 800  u8 1 u32 0 0 0 u8 0   u8 1 4  u16 180  u8 48 55 48 48  u16 30  u8 20
  row u16 800  u8 2 u32 0 0 0 u8 0   u8 1 4  u16 144  u8 56 52 56 56  u16 40  u8 16
  row u16 1600 u8 0 u32 0 0 0 u8 0   u8 2 4  u16 240  u8 40 60 40 40  u16 40  u8 24
  row u16 1600 u8 1 u32 0 0 0 u8 0   u8 2 5  u16 180  u8 48 55 48 48  u16 70  u8 20
  row u16 1600 u8 2 u32 0 0 0 u8 0   u8 2 6  u16 144  u8 56 52 56 56  u16 90  u8 16
  row u16 3200 u8 0 u32 0 0 0 u8 0   u8 2 6  u16 240  u8 40 60 40 40  u16 90  u8 24
  row u16 3200 u8 1 u32 0 0 0 u8 0   u8 2 8  u16 180  u8 48 55 48 48  u16 140 u8 20
  row u16 3200 u8 2 u32 0 0 0 u8 0   u8 2 10 u16 144  u8 56 52 56 56  u16 190 u8 16
end

table 32                            # 4: text pairs
  #       key: res  level  13 reserved | radius x 10, 2 reserved | bright: contrast band keep percent, 2 reserved | dark: the same, 2 reserved
  row u16 400  u8 0 u32 0 0 0 u8 0   u16 10 0  u8 64 32 16 60  u16 0  u8 64 32 16 60
  row u16 400  u8 1 u32 0 0 0 u8 0   u16 15 0  u8 48 40 20 55  u16 0  u8 48 40 20 55
  row u16 400  u8 2 u32 0 0 0 u8 0   u16 15 0  u8 40 40 24 50  u16 0  u8 40 40 24 50
  row u16 800  u8 0 u32 0 0 0 u8 0   u16 15 0  u8 64 32 16 60  u16 0  u8 64 32 16 60
  row u16 800  u8 1 u32 0 0 0 u8 0   u16 20 0  u8 48 40 20 55  u16 0  u8 48 40 20 55
  row u16 800  u8 2 u32 0 0 0 u8 0   u16 30 0  u8 40 40 24 50  u16 0  u8 40 40 24 50
  row u16 1600 u8 0 u32 0 0 0 u8 0   u16 20 0  u8 64 32 16 60  u16 0  u8 64 32 16 60
  row u16 1600 u8 1 u32 0 0 0 u8 0   u16 30 0  u8 48 40 20 55  u16 0  u8 48 40 20 55
  row u16 1600 u8 2 u32 0 0 0 u8 0   u16 50 0  u8 40 40 24 50  u16 0  u8 40 40 24 50
  row u16 3200 u8 0 u32 0 0 0 u8 0   u16 30 0  u8 64 32 16 60  u16 0  u8 64 32 16 60
  row u16 3200 u8 1 u32 0 0 0 u8 0   u16 50 0  u8 48 40 20 55  u16 0  u8 48 40 20 55
  row u16 3200 u8 2 u32 0 0 0 u8 0   u16 80 0  u8 40 40 24 50  u16 0  u8 40 40 24 50
end
