#!/usr/bin/env bash
# Remakes the house-made ad clips in this folder. They are committed, so neither setup nor the
# build needs this; it needs ffmpeg (Debian package "ffmpeg") and fonts-dejavu-core.
set -euo pipefail
cd "$(dirname "$0")"
font=/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf

clip() {  # name seconds colour caption
  ffmpeg -v error -y -f lavfi -i "color=c=$3:s=160x90:r=10:d=$2" \
    -vf "drawbox=x='mod(t*40,160)':y=60:w=30:h=14:color=yellow@0.9:t=fill,drawtext=fontfile=$font:text='$4':fontcolor=white:fontsize=14:x=(w-tw)/2:y=20" \
    -c:v libx264 -preset veryslow -crf 40 -pix_fmt yuv420p -an -movflags +faststart \
    -map_metadata -1 -fflags +bitexact -flags:v +bitexact "$1"
}

clip network_clip_1.mp4 6 0x1d5fa8 "Citybus Depot"
clip network_clip_2.mp4 5 0x2e7d32 "Ride the Ferry"
clip network_clip_3.mp4 4 0x8e2440 "Night Routes"
clip house_promo.mp4 5 0x263238 "Citybus Season"
