# What R gives on airquality.csv, whose Ozone and Solar.R hold NA: the
# regression of Ozone on Temp with lm's default na.omit (lm_airquality.csv),
# the correlation of the complete pairs of Ozone and Solar.R, and the
# autocorrelation of Ozone with its NA left out (acf of na.omit), lags 1 to
# 5 (missing_airquality.csv). Run from this folder with Rscript
# make_missing.R; the tests need only its output.
fit <- lm(Ozone ~ Temp, data = airquality)
write.csv(data.frame(points = nobs(fit), missing = length(fit$na.action),
                     intercept = sprintf("%.17g", coef(fit)[1]),
                     slope = sprintf("%.17g", coef(fit)[2]),
                     r_squared = sprintf("%.17g", summary(fit)$r.squared)),
          "lm_airquality.csv", row.names = FALSE)
pairs <- complete.cases(airquality$Ozone, airquality$Solar.R)
lags <- acf(na.omit(airquality$Ozone), lag.max = 5, plot = FALSE)$acf[2:6]
write.csv(data.frame(quantity = c("pairs", "missing_pairs", "correlation", "ozone_values",
                                  "ozone_missing", paste0("acf_", 1:5)),
                     value = sprintf("%.17g", c(sum(pairs), sum(!pairs),
                                                cor(airquality$Ozone[pairs],
                                                    airquality$Solar.R[pairs]),
                                                sum(!is.na(airquality$Ozone)),
                                                sum(is.na(airquality$Ozone)), lags))),
          "missing_airquality.csv", row.names = FALSE)
