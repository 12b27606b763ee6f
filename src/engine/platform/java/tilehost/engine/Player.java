package tilehost.engine;

/**
 * The engine's player class on the Java side. Native SDK code reads the current activity here
 * and sends text messages to named methods of named scene objects; they are delivered on the
 * engine's main thread at the start of the next frame.
 */
public final class Player {
    /** The activity the game runs in; null on the desktop until Java code sets one. */
    public static Object currentActivity;

    private Player() {}

    /** Posts a message to every component of {@code object} that has the method {@code method}. */
    public static native void sendMessage(String object, String method, String text);
}
