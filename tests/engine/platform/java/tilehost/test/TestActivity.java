package tilehost.test;

import tilehost.engine.Player;

/** An activity for the desktop: records the SDK calls made on it. */
public class TestActivity {
    public String lastCall = "";

    public static TestActivity install() {
        TestActivity activity = new TestActivity();
        Player.currentActivity = activity;
        return activity;
    }

    public void login(String user, int level) {
        lastCall = "login " + user + " " + level;
    }

    /** Sends a native message from a Java thread of its own, as SDK callbacks do. */
    public static void sendFromThread(String object, String method, String text) throws InterruptedException {
        Thread sender = new Thread(() -> Player.sendMessage(object, method, text));
        sender.start();
        sender.join();
    }
}
