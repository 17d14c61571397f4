// The editor's life cycle: construction in twelve logged steps, the callbacks it installs
// on its children, the scale factor, visibility and the OpenGL switch; destruction in the
// order that leaves no child, record field or look-and-feel pointing at a dead editor.
#include "editor/plugin_editor.h"
#include "engine/relaxed.h"
#include "editor/about/update_check.h"
#include "editor/menus/toolbar_pages.h"
#include "engine/log.h"
#include "engine/processor.h"
#include "engine/data_manager.h"
#include "engine/setting_ranges.h"
#include "engine/sound_store.h"
#include "views/kiv_kh.h"
#include "widgets/kiv_look.h"

TrelvikAudioProcessorEditor::TrelvikAudioProcessorEditor (TrelvikAudioProcessor& processor)
    : juce::AudioProcessorEditor (processor),
      store (getSoundStore()),
      frame_attachment (this, [this] { frameTick(); })
{
    // 1. The children exist (members); they take their ids.
    scope.setComponentID ("scope");

    // 2. OpenGL context, attached only while "Use Open GL" is on.
    writeLog (LOG_STARS);
    writeLog ("EDITOR CREATED");
    writeLog ("OGL init");
    gl_context.setOpenGLVersionRequired (juce::OpenGLContext::openGL3_2);
    gl_context.setImageCacheSize ((size_t) 64 * 1024 * 1024);
    if (store->use_opengl)
        attachOpenGL();
    toolbar.on_open_gl_changed = [this] { openGLChanged(); };

    // 3. Record pointers.
    writeLog ("init editor data pointers");
    record = &processor.record;
    record->drag_tracker = &drag_tracker;
    relaxedStore (record->editor, this);   // an audio block's MIDI flash looks at it
    record->on_message = [this] (const juce::String& text, int level) { console.showMessage (text, level); };
    scope.setRecord (record);
    scope.about.on_check_updates = [] (juce::Component& anchor) { checkForUpdates (&anchor); };
    scope.zoom.drag_tracker = &drag_tracker;
    scope.zoom_vertical.drag_tracker = &drag_tracker;
    toolbar.record = record;
    right_panel.corrolometer.record = record;
    right_panel.vu_meter.record = record;
    right_panel.setComponentID ("RIGHT_COMP");
    scope.resizer.on_mouse_enter = [this]
    {
        right_panel.divider_hover = 0;
        right_panel.divider_drag = 0;
        right_panel.repaint();
    };

    // 4. The waveform layer draws through a cached image that only re-renders dirty strips.
    writeLog ("init editor cached images");
    cache = KIV_KH::install (scope.wave_layer, store);

    // 5. Callbacks of the children.
    writeLog ("init editor callbacks/lambdas");
    installCallbacks();
    instances_setup.setComponentID ("instances_setup");
    record->wave_layer = &scope.wave_layer;
    record->overlay_layer = &scope.overlay;
    record->toolbar = &toolbar;

    // 6. Sizes and mouse routing.
    writeLog ("init editor sizes");
    setOpaque (true);
    setResizable (true, true);
    setResizeLimits (MIN_WIDTH, MIN_HEIGHT, MAX_WIDTH, MAX_HEIGHT);
    setPaintingIsUnclipped (true);
    addMouseListener (this, true);

    // 7. Children.
    writeLog ("Adding editor components");
    addAndMakeVisible (instances_setup);
    instances_setup.setRecord (record);
    addAndMakeVisible (right_panel);
    addAndMakeVisible (scope);
    scope.addAndMakeVisible (scope.resizer);
    console.setComponentID ("console");
    addAndMakeVisible (console);
    toolbar.setComponentID ("toolbar");
    addAndMakeVisible (toolbar);
    scope.toolbar = &toolbar;

    // A fresh instance takes its size from the state block on its first frame; until then
    // (and otherwise) the record's last size, kept within the limits whatever stored it.
    if (record->first_open)
    {
        record->first_open = 0;
        record->preset_applied.raise();
    }
    setSize (clampToRange ((int64_t) record->editor_width, RANGE_EDITOR_WIDTH),
             clampToRange ((int64_t) record->editor_height, RANGE_EDITOR_HEIGHT));

    // 8. Every component of the editor, menus and message boxes included, draws with it.
    writeLog ("Setting dft LF");
    storeLook (*store).acquireDefault();
    sendLookAndFeelChange();

    // 9. Zooms and time markers of the last editor of this instance.
    writeLog ("Restoring zooms and timelines");
    scope.zoom.setRange (record->wave_zoom.start, record->wave_zoom.start + record->wave_zoom.length);
    scope.zoom_vertical.setRange (record->zoom2.start, record->zoom2.start + record->zoom2.length);

    // 10. The editor being opened is the one the user looks at.
    writeLog ("Setting main active instance: " + juce::String (record->instance_index));
    // editor_shown and any_editor_open are raised by the frame update that finds this editor
    // showing, not here: a host may build an editor it never shows, and nothing records then.
    claimMainInstance();

    // 11.
    writeLog ("onCreate");
    relaxedStore (store->repaint_all, 1);
    instances_setup.setVisible (false);

    // 12. Split bar callbacks, then one forced layout.
    writeLog ("Containers CB");
    scope.constrainer.on_split_changed = [this] { onSplitChanged(); };
    scope.constrainer.on_resize_start = [this]
    {
        scope.zoom_vertical.setVisible (false);
        noteMouseActivity();
    };
    writeLog ("Resize forced");
    layoutEditor();
    writeLog ("Editor creation end OK");
}

TrelvikAudioProcessorEditor::~TrelvikAudioProcessorEditor()
{
    // Open file choosers go first, while everything else is whole: a native chooser
    // dispatches messages as it closes, and those may reach any part of this editor.
    snapshot_chooser.reset();
    toolbar.bounce_chooser.reset();
    scope.colour_selector.closeChooser();

    writeLog ("Editor destructed start");
    writeLog ("Ogl detach");
    gl_context.detach();

    relaxedStore (record->editor, nullptr);   // an audio block's MIDI flash looks at it
    record->wave_layer = nullptr;
    record->overlay_layer = nullptr;
    record->toolbar = nullptr;
    record->drag_tracker = nullptr;
    record->on_message = nullptr;

    if (record->hasPosition())
        store->slots[record->instance_index].editor_shown = 0;
    store->editor_tracker.countOpen();

    relaxedStore (record->editor_width, content_width);
    record->editor_height = content_height;
    relaxedStore (store->repaint_all, 1);
    instances_setup.setVisible (false);

    // The look-and-feel lives in the store; the last editor hands the default back, so the
    // framework holds no pointer into the store when the library unloads.
    removeMouseListener (this);
    storeLook (*store).releaseDefault();
    writeLog ("Editor destructed ok");
}

void TrelvikAudioProcessorEditor::installCallbacks()
{
    auto repaintAll = [this] { repaintScope (false); };
    scope.overlay.on_repaint = repaintAll;
    toolbar.on_repaint = repaintAll;
    instances_setup.on_repaint = repaintAll;
    instances_setup.set_manager.on_repaint = repaintAll;

    toolbar.on_invalidate = [this] { repaintScope (true); };

    toolbar.on_toggle_meters = [this]
    {
        scope.toggleSideView();
        right_panel.setVisible (store->meters_panel_open != 0);
    };

    toolbar.on_open_instances = [this]
    {
        instances_setup.toFront (false);
        instances_setup.setVisible (true);
        instances_setup.layout();
    };

    installSettingsPages (toolbar);
}

void TrelvikAudioProcessorEditor::onSplitChanged()
{
    updateSplitRatios();
    const auto s = scope.getBounds();
    right_panel.setBounds (s.getRight(), juce::jmin (s.getBottom(), getY()),
                           juce::jmax (0, getRight() - s.getRight()),
                           juce::jmax (0, s.getBottom() - getY()));
    store->meters_panel_open = right_panel.getWidth() > 5 ? 1 : 0;
    toolbar.refreshCell (TOOLBAR::METERS_CELL);
    right_panel.setVisible (store->meters_panel_open != 0);
    store->refresh_layout = 1;
}

bool TrelvikAudioProcessorEditor::ownsPosition() const noexcept
{
    return record != nullptr && record->hasPosition();
}

void TrelvikAudioProcessorEditor::claimMainInstance()
{
    // An instance beyond the 128th has no position: naming it main would, once clamped,
    // take the display away from position 0.
    if (ownsPosition())
        store->main_instance = record->instance_index % POSITION_COUNT;
}

void TrelvikAudioProcessorEditor::resized()
{
    layoutEditor();
}

void TrelvikAudioProcessorEditor::setScaleFactor (float newScale)
{
    const float scale = juce::jmax (1.0f, finiteOr (newScale, 1.0f));
    const float previous = record->ui_scale;
    record->ui_scale = scale;
    storeLook (*store).scale = scale;
    if (scale != previous)
        resized();
}

void TrelvikAudioProcessorEditor::visibilityChanged()
{
    if (! isVisible())
        return;

    bool shown = false;
    if (auto* parent = getParentComponent())
        shown = parent->isShowing();
    else if (auto* peer = getPeer())
        shown = ! peer->isMinimised();

    if (shown)
        claimMainInstance();
}

void TrelvikAudioProcessorEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff555555));
}

// ---- OpenGL -----------------------------------------------------------------------------

void TrelvikAudioProcessorEditor::attachOpenGL()
{
    gl_context.setContinuousRepainting (false);
    gl_context.attachTo (*getTopLevelComponent());
}

void TrelvikAudioProcessorEditor::openGLChanged()
{
    // The setting lives in a popup menu, which must not stay open across the switch.
    juce::PopupMenu::dismissAllActiveMenus();

    // A member timer: an editor the host closes within the delay leaves nothing pending.
    gl_switch_timer.action = [this] { applyOpenGLSetting(); };
    gl_switch_timer.startTimer (500);
}

void TrelvikAudioProcessorEditor::applyOpenGLSetting()
{
    // The request may be a restore's that came within the delay: no other editor would
    // see it once taken here.
    store->opengl_change_pending.take();
    followOpenGLSettingEverywhere();
}

void TrelvikAudioProcessorEditor::followOpenGLSetting()
{
    // By the attachment, not the native context: a hidden editor has none while still
    // attached, and would take one up again when shown although the setting is off.
    const bool attached = gl_context.getTargetComponent() != nullptr;
    if (store->use_opengl && ! attached)
        attachOpenGL();
    else if (! store->use_opengl && attached)
        gl_context.detach();
}

void TrelvikAudioProcessorEditor::followOpenGLSettingEverywhere()
{
    followOpenGLSetting();
    for (int id = 0; id < POSITION_COUNT; ++id)
        if (auto* data = store->slots[id].data.load(); data != nullptr && data->editor != nullptr
            && data->editor != this && ! data->editor->gl_switch_timer.isTimerRunning())
            data->editor->followOpenGLSetting();
}

// The processor's editor factory lives here, beside the editor it builds: the engine knows no view.
juce::AudioProcessorEditor* TrelvikAudioProcessor::createEditor()
{
    return new TrelvikAudioProcessorEditor (*this);
}
