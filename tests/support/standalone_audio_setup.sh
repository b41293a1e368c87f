# The audio device the Standalone app keeps in its settings file: keep_audio_setup TYPE
# OUTPUT writes it for the app named $product in $HOME, as the app writes it (an empty
# OUTPUT is the settings' "<< none >>").
keep_audio_setup() {
    mkdir -p "$HOME/.config"
    cat >"$HOME/.config/$product.settings" <<XML
<?xml version="1.0" encoding="UTF-8"?>
<PROPERTIES>
  <VALUE name="audioSetup">
    <DEVICESETUP deviceType="$1" audioOutputDeviceName="$2" audioInputDeviceName=""/>
  </VALUE>
</PROPERTIES>
XML
}
