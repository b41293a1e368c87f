# "Check Notifications" in the main menu without a notification service set up.
steps() {
    click mainMenuButton2018
    sleep 0.3
    key Up Return
    capture message-no-notification-service
}
