#!/usr/bin/env bash
# Installs what is needed, builds the plug-in and the preset converter, installs the
# VST3 and LV2 bundles and the factory library for this user, and starts the Standalone app.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-dependencies.sh

export CCACHE_BASEDIR="$PWD"
cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release \
      -DTHUD_BUILD_HOST_TEST=OFF -DTHUD_BUILD_BENCHMARKS=OFF
cmake --build build-release --target Thud2_VST3 Thud2_LV2 Thud2_Standalone ThudPresetConverter -j "$(nproc)"

# The factory library (presets, clicks, subs, curves, equaliser settings) is
# generated from the repository and copied into the data folder.
cmake --build build-release --target install_factory_content -j "$(nproc)"

# The "Default" skin is drawn from the repository into <data folder>/GUI/Default.
cmake --build build-release --target install_default_skin -j "$(nproc)"

artefacts="build-release/Thud2_artefacts/Release"
mkdir -p "$HOME/.vst3" "$HOME/.lv2"
rm -rf "$HOME/.vst3/Thud 2.vst3" "$HOME/.lv2/Thud 2.lv2"
cp -R "$artefacts/VST3/Thud 2.vst3" "$HOME/.vst3/"
cp -R "$artefacts/LV2/Thud 2.lv2" "$HOME/.lv2/"
echo "Installed the VST3 bundle in ~/.vst3 and the LV2 bundle in ~/.lv2"

exec "$artefacts/Standalone/Thud 2"
