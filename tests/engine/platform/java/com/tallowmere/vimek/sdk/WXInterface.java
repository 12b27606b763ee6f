package com.tallowmere.vimek.sdk;

import tilehost.engine.Player;

/**
 * Stands in for the native SDK's sharing to WeChat: remembers the last share and, when
 * resultObject is set, answers with a native message to its OnMessage as the real SDK does.
 */
public final class WXInterface {
    /** "url|title|description|iconPath" of the last share. */
    public static String lastShare = "";
    /** The scene object that receives "WXShare:ok:<url>"; none when null. */
    public static String resultObject = null;

    private WXInterface() {}

    public static void shareURLToWX(String url, String title, String description, String iconPath) {
        lastShare = url + "|" + title + "|" + description + "|" + iconPath;
        if (resultObject != null) {
            Player.sendMessage(resultObject, "OnMessage", "WXShare:ok:" + url);
        }
    }
}
