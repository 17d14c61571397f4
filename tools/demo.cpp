// `make demo`: the picture of the editor drawing a live 100 Hz sine, for a person to look at.
// Usage: trelvik_demo <Trelvik_Pro.vst3 bundle> <out.png>  (needs an X display: xvfb-run).
#include "tools/demo_overlay.h"
#include "tools/demo_spectrum.h"
#include "tools/host_screenshot.h"
#include "tools/demo_toolbar.h"

#include <cstdio>
#include <cstdlib>

// Runs every `make demo` scene in turn from one process. It points HOME at a fresh temporary
// directory, loads the given bundle, captures the main editor picture, then runs the meters, skin
// editor, spectrum, instances and overlay scenes, deletes that home, and only then saves the main
// picture, followed by the toolbar, about, FFT menu and pages scenes. Each extra picture is a
// sibling of the main picture's path, resolved against the working directory. Exit code 2 means
// wrong usage; 1 means the plug-in did not load, the meters scene failed, the main picture was not
// saved, or the spectrum scene failed.
bool demoMeters (const juce::File& bundle, const juce::File& out);   // tools/demo_meters.cpp
void demoSkinEditor (const juce::String& mainPicture);   // demo_skin_editor.cpp
bool demoAbout (const juce::File& picture, juce::String& error);   // demo_about.cpp
void demoInstances (const juce::String& mainPicture);    // demo_instances.cpp
bool demoFftMenu (const juce::File& out);   // demo_fft_menu.cpp
bool demoPages (const juce::File& paintOut, const juce::File& syncOut);   // demo_pages.cpp

int main (int argc, char** argv)
{
    if (argc != 3)
    {
        std::fprintf (stderr, "usage: %s <Trelvik_Pro.vst3> <out.png>\n", argv[0]);
        return 2;
    }

    // A home of its own: the picture shows the built-in defaults, whatever the user keeps.
    const auto home = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("trelvik_demo_", "", false);
    home.createDirectory();
    ::setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);

    // Must exist before any plug-in or window work and lasts until `main` returns.
    juce::ScopedJuceInitialiser_GUI gui;
    juce::String error;
    auto plugin = loadVst3Plugin (juce::File (juce::String (argv[1])), error);
    if (plugin == nullptr)
    {
        std::fprintf (stderr, "%s\n", error.toRawUTF8());
        return 1;
    }

    const auto image = playAndCaptureEditor (*plugin, TSCREENSHOT_RUN(), error);
    // The hosted editor and plug-in are released before the later scenes build their own
    // instances.
    plugin->closeEditor();
    plugin.reset();
    // A meters failure exits at once, so the main picture is never saved in that case.
    if (! demoMeters (juce::File (juce::String (argv[1])), juce::File::getCurrentWorkingDirectory().getChildFile (juce::String (argv[2])).getSiblingFile ("demo-meters.png")))
        return 1;
    demoSkinEditor (argv[2]);
    const juce::File spectrumOut (juce::File::getCurrentWorkingDirectory().getChildFile (juce::String (argv[2])).getSiblingFile ("demo-spectrum.png"));
    juce::String spectrumError;
    // The result is kept and reported only after the main, toolbar and about pictures are written.
    const bool spectrum = writeSpectrumDemo (juce::File (juce::String (argv[1])), spectrumOut, spectrumError);
    demoInstances (argv[2]);

    const juce::File out (juce::File::getCurrentWorkingDirectory().getChildFile (juce::String (argv[2])));
    const auto overlayOut = out.getSiblingFile ("demo-overlay.png");
    if (writeOverlayDemo (juce::File (juce::String (argv[1])), overlayOut, error))
        std::printf ("wrote %s\n", overlayOut.getFullPathName().toRawUTF8());
    else
        std::fprintf (stderr, "no overlay picture: %s\n", error.toRawUTF8());
    home.deleteRecursively();

    if (! image.isValid() || ! savePng (image, out))
    {
        std::fprintf (stderr, "no picture: %s\n", error.toRawUTF8());
        return 1;
    }
    std::printf ("wrote %s (%d x %d)\n", out.getFullPathName().toRawUTF8(), image.getWidth(), image.getHeight());

    const auto toolbarPicture = out.getSiblingFile ("demo-toolbar.png");
    // A toolbar failure prints nothing and does not change the exit code.
    if (writeToolbarDemo (juce::File (juce::String (argv[1])), toolbarPicture))
        std::printf ("wrote %s\n", toolbarPicture.getFullPathName().toRawUTF8());
    if (! demoAbout (out.getSiblingFile ("demo-about.png"), error))
        std::fprintf (stderr, "%s\n", error.toRawUTF8());
    if (! spectrum)
    {
        std::fprintf (stderr, "no spectrum picture: %s\n", spectrumError.toRawUTF8());
        return 1;
    }
    // The return values of the FFT menu and pages scenes are ignored; the exit code is 0 either
    // way.
    demoFftMenu (out.getSiblingFile ("demo-fft-menu.png"));
    demoPages (out.getSiblingFile ("demo-paint-menu.png"), out.getSiblingFile ("demo-sync-menu.png"));
    return 0;
}
