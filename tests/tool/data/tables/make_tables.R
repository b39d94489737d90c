# Writes the plain tables that the import tests read, in the dialects of R,
# pandas and spreadsheets, and the interval means that R's tapply and
# aggregate give on the same data (means.csv). Run from this folder with
# Rscript make_tables.R; the tests need only its output.
# `interval` numbers the trend's intervals from 1.
means <- data.frame(table = character(), characteristic = character(),
                    interval = integer(), mean = character())
add_means <- function(table, characteristic, values, intervals = seq_along(values)) {
  means <<- rbind(means, data.frame(table = table, characteristic = characteristic,
                                    interval = intervals,
                                    mean = sprintf("%.17g", unname(values))))
}

# airquality as write.csv writes it: row names, NA for missing values, no
# time column. Subgroups by month, keyed by their order.
write.csv(airquality, "airquality.csv")
for (column in c("Ozone", "Temp")) {
  add_means("airquality", column,
            tapply(airquality[[column]], airquality$Month, mean, na.rm = TRUE))
}

# co2 1959-1968 as a data frame with a date column; yearly means.
co2_frame <- data.frame(date = as.Date(sprintf("%d-%02d-01", floor(time(co2)), cycle(co2))),
                        co2 = as.numeric(co2))
co2_frame <- co2_frame[co2_frame$date < as.Date("1969-01-01"), ]
write.csv(co2_frame, "co2.csv")
year <- format(co2_frame$date, "%Y")
add_means("co2", "co2", aggregate(co2 ~ year, data = co2_frame, FUN = mean)$co2)

# beaver1 as pandas' to_csv writes it: an unnamed index column from 0, time
# stamps "YYYY-MM-DD HH:MM:SS", an empty field for a missing value (two
# readings blanked). Hourly subgroups; hourly means.
stamp <- as.POSIXct(sprintf("1990-12-%02d %02d:%02d:00", beaver1$day - 334,
                            beaver1$time %/% 100, beaver1$time %% 100), tz = "UTC")
beaver <- data.frame(time = format(stamp, "%Y-%m-%d %H:%M:%S"), temp = beaver1$temp,
                     activ = beaver1$activ)
beaver$temp[c(5, 40)] <- NA
write.csv(cbind(data.frame(X = seq_len(nrow(beaver)) - 1), beaver), "beaver_pandas.csv",
          row.names = FALSE, quote = FALSE, na = "")
lines <- readLines("beaver_pandas.csv")
lines[1] <- sub("^X", "", lines[1])
writeLines(lines, "beaver_pandas.csv")
hour <- as.numeric(difftime(trunc(stamp, "hours"), trunc(stamp[1], "hours"), units = "hours"))
add_means("beaver", "temp", tapply(beaver$temp, hour, mean, na.rm = TRUE),
          sort(unique(hour)) + 1)

# PlantGrowth as write.csv2 writes it for a spreadsheet: ';' between fields,
# decimal commas. Long form: one characteristic per group.
write.csv2(PlantGrowth, "plant_growth.csv", row.names = FALSE)
for (group in levels(PlantGrowth$group)) {
  add_means("plant_growth", group, mean(PlantGrowth$weight[PlantGrowth$group == group]))
}

# trees separated by tabs, with a blank line at the end; subgroups of five
# consecutive rows.
write.table(trees, "trees.tsv", sep = "\t", quote = FALSE, row.names = FALSE)
cat("\n", file = "trees.tsv", append = TRUE)
add_means("trees", "Girth", tapply(trees$Girth, (seq_len(nrow(trees)) - 1) %/% 5, mean))

write.csv(means, "means.csv", row.names = FALSE, quote = FALSE)
