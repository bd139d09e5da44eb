// The state a scripted editing session ends in, against the fixture kept in the
// repository: the same clicks and drags must always leave the same bytes.

#include "ScriptedSession.h"
#include "support/StateFixtures.h"

using namespace ORB;

TEST (SessionFixture, AScriptedEditingSessionEndsInTheSameStateAsAlways)
{
    ORBDrumAudioProcessor processor;
    GuiTest::ScriptedSession session (processor);
    session.openWindow();
    session.play();

    for (size_t i = 0; i < session.getSteps().size(); ++i)
    {
        SCOPED_TRACE (session.getSteps()[i].what);
        session.run (i);
    }

    EXPECT_EQ (StateFixtures::compare ("editing-session", TestHost::saveState (processor)), "");
}
