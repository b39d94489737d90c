#!/bin/sh
# The page of a capability study of the sample store's fill weight, written
# by zeptrend capability --report, checked in headless Chromium.
#   check_capability_page.sh ZEPTREND SAMPLE_STORE FOLDER CHECKER
set -eu
zeptrend=$1 store=$2 folder=$3 checker=$4
rm -rf "$folder"
mkdir -p "$folder"
"$zeptrend" capability --store "$store" --characteristic fill_weight --format json \
    --output "$folder/study.json" --report "$folder/fill_weight.html"
python3 "$checker" "$folder/fill_weight.html" --screenshot "$folder/fill_weight.png"
