// The Standalone app itself: the framework's application, with the app's own
// window (see StandaloneWindow). Built into the Standalone target alone
// (JUCE_USE_CUSTOM_PLUGIN_STANDALONE_APP).

#include "standalone/StandaloneWindow.h"

namespace ORB
{
    namespace
    {
        // Owns the settings and the window and ties them to the app's life: the constructor says
        // where the settings live, initialise() builds the window on them, and shutdown() takes it
        // down before they are saved.
        class SabroStandaloneApp final : public juce::JUCEApplication
        {
        public:
            SabroStandaloneApp()
            {
                // Where and how the framework's app keeps its settings, so they carry over.
                juce::PropertiesFile::Options options;
                options.applicationName = getApplicationName();
                options.filenameSuffix = ".settings";
                options.osxLibrarySubFolder = "Application Support";
#if JUCE_LINUX || JUCE_BSD
                options.folderName = "~/.config";
#else
                options.folderName = "";
#endif
                // Has to come before the first getUserSettings(), which opens the file these
                // options describe.
                appProperties.setStorageParameters (options);
            }

            const juce::String getApplicationName() override { return JucePlugin_Name; }
            const juce::String getApplicationVersion() override { return JucePlugin_VersionString; }
            bool moreThanOneInstanceAllowed() override { return true; }
            void anotherInstanceStarted (const juce::String&) override {}

            void initialise (const juce::String&) override
            {
                window = std::make_unique<SabroStandaloneWindow> (getApplicationName(), appProperties.getUserSettings());
                window->setVisible (true);
            }

            void shutdown() override
            {
                // The window works on settings that appProperties owns, so it goes first; what it
                // changes while closing is then still part of the save below.
                window = nullptr;
                appProperties.saveIfNeeded();
            }

            void systemRequestedQuit() override
            {
                if (window != nullptr)
                    window->pluginHolder->savePluginState();

                if (juce::ModalComponentManager::getInstance()->cancelAllModalComponents())
                {
                    // Cancelled dialogs need the message loop to unwind, so quitting is tried
                    // again 100 ms later, until none is left. The lambda looks the app up anew, as
                    // it may be gone by then.
                    juce::Timer::callAfterDelay (100, [] {
                        if (auto* app = juce::JUCEApplicationBase::getInstance())
                            app->systemRequestedQuit();
                    });
                }
                else
                {
                    quit();
                }
            }

        private:
            juce::ApplicationProperties appProperties;
            std::unique_ptr<SabroStandaloneWindow> window;
        };
    }

}

// JUCE's start-up code calls this function by its global name, hence its place outside the
// namespace, and takes ownership of the app.
juce::JUCEApplicationBase* juce_CreateApplication();
juce::JUCEApplicationBase* juce_CreateApplication() { return new ORB::SabroStandaloneApp(); }
