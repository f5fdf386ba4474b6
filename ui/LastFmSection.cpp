/*
 * Builds the Last.fm settings section: four text editors, the API-key button, the login button and
 * two scrobble toggles in a flex column, with a painted status line. Typed values go to
 * LastFmAccountFlow on Return or on focus loss. The flow answers through onChange, and
 * accountChanged turns that into a repaint of the status line, an emptied field, or a call to
 * onAccountChanged. refresh sets hints, the button text and whether the user and password fields
 * are visible from the account's state, and layOutBody follows that visibility.
 */
#include "ui/LastFmSection.h"

#include "ui/Theme.h"

namespace zelvo
{
namespace
{
// Pixel sizes of the layout; fieldGap separates the two editors that share a row.
constexpr int keyButtonHeight = 32;
constexpr int loginHeight = 34;
constexpr int minimumLoginWidth = 120;
constexpr int fieldGap = 8;
} // namespace

LastFmSection::LastFmSection (Settings& settingsToUse, LastFmAccountFlow& accountToUse)
    : SettingsSection ("Last.fm", "Scrobbling needs your own API key and shared secret from Last.fm (free). "
                                  "Your password is only sent to Last.fm once, to log in."),
      settings (settingsToUse),
      account (accountToUse)
{
    const auto font = Theme::get().font (14.0f, FontWeight::Regular);
    // Each editor and its hint, so all four get the same font, indents and tooltip setup in one
    // loop.
    const std::pair<juce::TextEditor*, const char*> editors[] = {
        { &apiKey, "API key" }, { &secret, "Shared secret" }, { &user, "Last.fm user name" }, { &password, "Password" }
    };
    for (const auto& [editor, hint] : editors)
    {
        editor->setFont (font);
        editor->setIndents (12, 8);
        editor->setTooltip (hint);
        // Focusing a field selects its text, so typing replaces it.
        editor->setSelectAllWhenFocused (true);
        addAndMakeVisible (*editor);
    }

    // The secret is never shown: a stored one stays in the keyring, and what
    // is typed is masked like the password.
    secret.setPasswordCharacter ((juce::juce_wchar) 0x2022);
    password.setPasswordCharacter ((juce::juce_wchar) 0x2022);

    // Return and focus loss both commit; the flow skips storing an unchanged key, so the double
    // commit is harmless.
    apiKey.onReturnKey = [this] { account.commitApiKey (apiKey.getText()); };
    apiKey.onFocusLost = [this] { account.commitApiKey (apiKey.getText()); };
    secret.onReturnKey = [this] { account.commitSecret (secret.getText()); };
    secret.onFocusLost = [this] { account.commitSecret (secret.getText()); };
    // Return in the password field works like pressing the login button.
    password.onReturnKey = [this] { logInOrOut(); };

    getKey.setTooltip ("Open Last.fm's page for a new API account in the browser");
    getKey.onClick = [this] { account.openApiAccountPage(); };
    addAndMakeVisible (getKey);

    // The flow decides between login and logout from the client's state, not from the button's
    // text.
    login.onClick = [this] { logInOrOut(); };
    addAndMakeVisible (login);

    addToggle (scrobble, "Scrobble songs", [this] (bool on) { setBooleanSetting (settings, settingKeys::lastfmScrobble, on); });
    addToggle (nowPlaying, "Show what's playing now on Last.fm",
               [this] (bool on) { setBooleanSetting (settings, settingKeys::lastfmNowPlaying, on); });

    // The destructor resets this, so a later change in the flow no longer calls into a destroyed
    // section.
    account.onChange = [this] (LastFmAccountFlow::Change change) { accountChanged (change); };
}

LastFmSection::~LastFmSection()
{
    account.onChange = nullptr;
}

void LastFmSection::logInOrOut()
{
    account.logInOrOut (apiKey.getText(), secret.getText(), user.getText(), password.getText());
}

void LastFmSection::accountChanged (LastFmAccountFlow::Change change)
{
    // status only repaints the status line, and secretTaken only empties the field; both return
    // before the page is told anything.
    switch (change)
    {
        case LastFmAccountFlow::Change::status:
            repaint (statusArea);
            return;
        case LastFmAccountFlow::Change::secretTaken:
            secret.clear();
            return;
        case LastFmAccountFlow::Change::loginAnswered:
            // After a login answer the password is emptied, then the page is told to read the
            // account again.
            password.clear();
            break;
        case LastFmAccountFlow::Change::account:
            break;
    }
    if (onAccountChanged != nullptr)
        onAccountChanged();
}

void LastFmSection::refresh()
{
    scrobble.setToggleState (settings.getBool (settingKeys::lastfmScrobble), juce::dontSendNotification);
    nowPlaying.setToggleState (settings.getBool (settingKeys::lastfmNowPlaying), juce::dontSendNotification);

    // What the user is typing stays as it is.
    if (! apiKey.hasKeyboardFocus (true))
        apiKey.setText (account.storedApiKey(), juce::dontSendNotification);
    const bool loggedIn = account.isLoggedIn();
    const auto hintColour = Theme::get().palette().textDim;
    apiKey.setTextToShowWhenEmpty ("API key", hintColour);
    // The secret field never holds the stored secret, so only its hint says whether one is stored.
    secret.setTextToShowWhenEmpty (account.hasStoredSecret() ? "Shared secret (stored)" : "Shared secret", hintColour);
    user.setTextToShowWhenEmpty ("Last.fm user name", hintColour);
    password.setTextToShowWhenEmpty ("Password", hintColour);
    login.setButtonText (account.loginButtonText());
    // Once logged in, the user and password fields hide, and layOutBody then leaves their row out.
    user.setVisible (! loggedIn);
    password.setVisible (! loggedIn);
}

int LastFmSection::loginButtonWidth() const
{
    const auto font = Theme::get().font (13.0f, FontWeight::Medium);
    // Text width rounded up plus 40 pixels of padding, at least 120. For example, "Log in"
    // measuring 38.4 gives 39 + 40 = 79, so 120 is used.
    return juce::jmax ((int) std::ceil (font.getStringWidthFloat (login.getButtonText())) + 40, minimumLoginWidth);
}

int LastFmSection::layOutBody (juce::Rectangle<int> area)
{
    const int width = area.getWidth();
    // Two editors share a row equally; the right one gets a left margin of fieldGap.
    const auto pair = [] (juce::Component& left, juce::Component& right) {
        auto fields = row();
        fields.items.add (juce::FlexItem (left).withFlex (1.0f));
        fields.items.add (juce::FlexItem (right).withFlex (1.0f).withMargin ({ 0.0f, 0.0f, 0.0f, (float) fieldGap }));
        fields.alignItems = juce::FlexBox::AlignItems::stretch;
        return fields;
    };
    auto credentials = pair (apiKey, secret);
    auto loginFields = pair (user, password);
    // A full-width row of fixed height that neither grows nor shrinks; gapAbove sets its top
    // margin.
    const auto fieldsRow = [width] (juce::FlexBox& fields, int gapAbove) {
        return juce::FlexItem (fields).withWidth ((float) width).withHeight ((float) rowHeight)
            .withMargin ({ (float) gapAbove, 0.0f, 0.0f, 0.0f }).withFlex (0.0f, 0.0f);
    };

    auto flex = column();
    flex.items.add (fieldsRow (credentials, 0));
    flex.items.add (item (getKey, getKey.idealWidth(), keyButtonHeight, 8));
    if (user.isVisible())
        flex.items.add (fieldsRow (loginFields, 8));
    flex.items.add (item (login, loginButtonWidth(), loginHeight, 8));
    flex.items.add (space (textWidth(), statusHeight, 8));
    // The status line's index is recorded so its bounds can be read back after the column is laid
    // out.
    const int statusIndex = flex.items.size() - 1;
    flex.items.add (item (scrobble, width, rowHeight, 4));
    flex.items.add (item (nowPlaying, width, rowHeight, 8));

    const int bottom = layOutColumn (flex, area);
    // statusArea is what paintBody draws into and what a status change repaints.
    statusArea = flex.items[statusIndex].currentBounds.toNearestInt();
    return bottom;
}

void LastFmSection::paintBody (juce::Graphics& g)
{
    // The status text is asked for on each paint, so a repaint of statusArea is enough to show a
    // new word.
    paintStatusLine (g, statusArea, account.statusText());
}
} // namespace zelvo
