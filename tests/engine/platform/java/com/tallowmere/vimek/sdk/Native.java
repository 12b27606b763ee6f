package com.tallowmere.vimek.sdk;

/** Stands in for the native SDK's package information. */
public final class Native {
    /** What getApkVersion reports; tests may change it. */
    public static String apkVersion = "1.0.7-desktop";

    private Native() {}

    public static String getApkVersion() {
        return apkVersion;
    }
}
